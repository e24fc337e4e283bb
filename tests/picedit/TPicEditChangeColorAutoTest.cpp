// The automatic correction step's measurement: the sampling grid (every width ÷ 100-th column and
// height ÷ 100-th row, every pixel of a side under 100), the lumas of pure colours, the mean over
// the nominal 10000 samples, and its end: the picture unchanged with progress 100 and "完了", in a
// chain restored from an archive (class number 2001) too.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>
#include <thread>

#include "picedit/PicEditClasses.h"
#include "picedit/TCopyPicture.h"
#include "picedit/TPicEditChangeColorAuto.h"
#include "settings/DictionaryServices.h"
#include "tasks/TaskGroup.h"

namespace {

PicturePtr AutoFilled(int w, int h, QColor colour) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(colour);
    return p;
}

std::shared_ptr<TPicEditChangeColorAuto> AutoRun(const PicturePtr& picture, Variant* result = nullptr) {
    auto step = std::make_shared<TPicEditChangeColorAuto>(picture);
    const Variant answer = step->Run(Variant());
    if (result) *result = answer;
    return step;
}

// The grid: the sampled pixels are white and every other pixel black, so any pixel read off the
// grid would pull the darkest luma to 0; the sum counts the samples.
TEST(TPicEditChangeColorAutoTest, SamplesEveryHundredthColumnAndRow) {
    struct Case {
        int w, h;
        int stepX, stepY, columns, rows;
    };
    const Case cases[] = {
        {200, 300, 2, 3, 100, 100},  // 100 × 100 samples
        {250, 100, 2, 1, 125, 100},  // 125 per row; the mean still divides by 10000
        {40, 30, 1, 1, 40, 30},      // sides under 100: every pixel
        {99, 1000, 1, 10, 99, 100},
        {1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        PicturePtr picture = AutoFilled(c.w, c.h, Qt::black);
        for (int y = 0; y < c.h; y += c.stepY)
            for (int x = 0; x < c.w; x += c.stepX) picture->Image().setPixel(x, y, qRgb(255, 255, 255));
        Variant result;
        const auto step = AutoRun(picture, &result);
        const TPicEditChangeColorAuto::Measurement m = step->Measured();
        ASSERT_TRUE(m.done);
        EXPECT_EQ(m.stepX, c.stepX);
        EXPECT_EQ(m.stepY, c.stepY);
        EXPECT_EQ(m.columns, c.columns);
        EXPECT_EQ(m.rows, c.rows);
        EXPECT_EQ(m.darkest, 255) << "a pixel off the grid was read";
        EXPECT_EQ(m.brightest, 255);
        EXPECT_DOUBLE_EQ(m.sum, 255.0 * c.columns * c.rows);
        EXPECT_DOUBLE_EQ(m.mean, 255.0 * c.columns * c.rows / 10000);
        EXPECT_EQ(result.ObjectAs<Picture>(), picture);
    }
}

TEST(TPicEditChangeColorAutoTest, LumaOfPureColoursLosesItsFraction) {
    struct Case {
        const char* name;
        QRgb colour;
        int luma;
    };
    const Case cases[] = {
        {"white", qRgb(255, 255, 255), 255}, {"black", qRgb(0, 0, 0), 0},     {"red", qRgb(255, 0, 0), 76},
        {"green", qRgb(0, 255, 0), 150},     {"blue", qRgb(0, 0, 255), 28},   {"grey 128", qRgb(128, 128, 128), 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto step = AutoRun(AutoFilled(200, 300, QColor(c.colour)));
        const TPicEditChangeColorAuto::Measurement m = step->Measured();
        EXPECT_EQ(m.darkest, c.luma);
        EXPECT_EQ(m.brightest, c.luma);
    }
    // Darkest and brightest of a picture holding both.
    PicturePtr both = AutoFilled(40, 30, QColor(0, 255, 0));
    both->Image().setPixel(10, 10, qRgb(0, 0, 255));
    const TPicEditChangeColorAuto::Measurement m = AutoRun(both)->Measured();
    EXPECT_EQ(m.darkest, 28);
    EXPECT_EQ(m.brightest, 150);
}

TEST(TPicEditChangeColorAutoTest, EndsWithTheInputUnchangedProgress100AndDone) {
    const PicturePtr picture = AutoFilled(40, 30, QColor(10, 200, 30));
    const QImage before = picture->Image().copy();
    auto step = std::make_shared<TPicEditChangeColorAuto>();
    EXPECT_TRUE(step->TaskName().isEmpty()) << "made as the archive makes it";
    const Variant result = step->Run(Variant(picture));
    EXPECT_EQ(result.ObjectAs<Picture>(), picture);
    EXPECT_EQ(picture->Image(), before);
    EXPECT_EQ(step->GetProgress(), 100);
    EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(step->ErrorCode(), 0);
    EXPECT_FALSE(step->HasError());
    EXPECT_EQ(std::make_shared<TPicEditChangeColorAuto>(picture)->TaskName(), QStringLiteral("自動補正"));
}

TEST(TPicEditChangeColorAutoTest, NoPictureGives4AndACancelStopsAt2) {
    auto none = std::make_shared<TPicEditChangeColorAuto>();
    EXPECT_TRUE(none->Run(Variant(int32_t(3))).IsNull());
    EXPECT_EQ(none->ErrorCode(), int32_t(Task::ErrNothingToWork));

    auto canceled = std::make_shared<TPicEditChangeColorAuto>(AutoFilled(400, 400, Qt::white));
    canceled->ReqCancel();
    EXPECT_TRUE(canceled->Run(Variant()).IsNull());
    EXPECT_EQ(canceled->ErrorCode(), int32_t(Task::ErrCanceledByRequest));
    EXPECT_FALSE(canceled->Measured().done);
    EXPECT_LT(canceled->GetProgress(), 100);
}

// A cancel and a reading of the measurement from another thread while the step runs on its
// worker: the run either ends measured or stops without a result with code 2.
TEST(TPicEditChangeColorAutoTest, ACancelFromTheMainThreadReachesTheWorker) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto step = std::make_shared<TPicEditChangeColorAuto>(AutoFilled(2000, 1500, QColor(128, 128, 128)));
        Variant result;
        std::thread worker([&] { result = step->Run(Variant()); });
        if (round % 2) std::this_thread::yield();
        (void)step->Measured();
        step->ReqCancel();
        (void)step->GetProgress();
        worker.join();
        if (step->Measured().done && !result.IsNull()) {
            EXPECT_EQ(step->Measured().brightest, 127);
        } else {
            EXPECT_TRUE(result.IsNull());
            EXPECT_FALSE(step->Measured().done);
        }
        EXPECT_EQ(step->ErrorCode(), int32_t(Task::ErrCanceledByRequest)) << "the request marks the task either way";
    }
}

// Stored by class number 2001 and made again without arguments: a restored step runs in a chain
// behind the copy step and passes the copy on.
TEST(TPicEditChangeColorAutoTest, ARestoredStepNeverFailsItsChain) {
    PicEditClasses::RegisterArchiveClasses();
    const auto step = std::make_shared<TPicEditChangeColorAuto>(nullptr);
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(step), 2001);
    const TaskPtr copy = step->Copy();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<TPicEditChangeColorAuto>(copy), nullptr);
    EXPECT_TRUE(copy->TaskName().isEmpty());

    auto group = std::make_shared<TaskGroup>();
    group->AddTaskToGroup(std::make_shared<TCopyPicture>());
    group->AddTaskToGroup(copy);
    const PicturePtr picture = AutoFilled(120, 80, QColor(128, 128, 128));
    const Variant result = group->Run(Variant(picture));
    EXPECT_EQ(group->ErrorCode(), 0);
    EXPECT_FALSE(group->HasError());
    const PicturePtr out = result.ObjectAs<Picture>();
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, picture) << "the chain's copy";
    EXPECT_EQ(out->Image(), picture->Image());
    EXPECT_EQ(std::static_pointer_cast<TPicEditChangeColorAuto>(copy)->Measured().brightest, 127);
}

}  // namespace
