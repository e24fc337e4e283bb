// The rotation step: its sizes, exact quarter turns, progress, cancelling (also from the main
// thread while workers turn), the settings it takes from the rotation window, and its copies
// through the archive for the repeat command.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "GeometryTestSupport.h"
#include "PicEditSettingsSandbox.h"
#include "framework/Hook.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditServices.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/TPicEditTurn.h"
#include "picedit/WinPicEdit_Turn.h"
#include "settings/DictionaryServices.h"

using namespace geomtest;

namespace {

class TPicEditRotateTest : public ::testing::Test {
protected:
    TPicEditRotateTest() { PicEditClasses::RegisterArchiveClasses(); }
};

PicturePtr Rotated(const PicturePtr& picture, double degrees, bool grow, Color background = Color()) {
    auto step = std::make_shared<TPicEditRotate>(nullptr, degrees, grow, background);
    return step->Run(Variant(picture)).ObjectAs<Picture>();
}

TEST_F(TPicEditRotateTest, TheCanvasFollowsTheAngleWhenItGrows) {
    const struct {
        int w, h;
        double degrees;
        bool grow;
        int dw, dh;
    } cases[] = {{4, 2, 30, true, 6, 4},     {4, 2, 45, true, 6, 6},       {100, 50, 90, true, 50, 100},
                 {100, 50, -90, true, 50, 100}, {100, 50, 90, false, 100, 50}, {100, 50, -90, false, 100, 50},
                 {4, 2, 30, false, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3 growth %4").arg(c.w).arg(c.h).arg(c.degrees).arg(c.grow).toStdString());
        const PicturePtr result = Rotated(Patterned(c.w, c.h), c.degrees, c.grow);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Width(), c.dw);
        EXPECT_EQ(result->Height(), c.dh);
    }
    // 100 x 50 at 90 degrees both ways is the quarter turn, pixel for pixel.
    const PicturePtr source = Patterned(100, 50);
    for (const bool clockwise : {false, true}) {
        const PicturePtr turned = std::make_shared<TPicEditTurn>(source, clockwise)->Run(Variant()).ObjectAs<Picture>();
        EXPECT_TRUE(SamePicture(Rotated(source, clockwise ? -90 : 90, true), turned)) << clockwise;
    }
    // Without growth the middle of the turned picture shows and the sides are background.
    const PicturePtr cut = Rotated(source, 90, false, Color(0, 0, 255));
    ASSERT_TRUE(cut);
    EXPECT_EQ(At(cut, 0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(At(cut, 24, 10), qRgb(0, 0, 255));
    // Destination (X, Y) shows source (74 - Y, X - 25): the turned picture's rows 25 to 74.
    EXPECT_EQ(At(cut, 25, 10), PatternPixel(64, 0)) << "column 25 is the first of the turned picture";
    EXPECT_EQ(At(cut, 74, 49), PatternPixel(25, 49));
    EXPECT_EQ(At(cut, 75, 49), qRgb(0, 0, 255));
}

// The progress stays within 0 to 100, never falls and ends at 100, whether the canvas shrinks or
// grows; a non-finite angle turns by 0.
TEST_F(TPicEditRotateTest, TheProgressStaysWithinItsRange) {
    const struct {
        double degrees;
        bool grow;
    } cases[] = {{30, true}, {90, true}, {-170, true}, {45, false}, {std::numeric_limits<double>::quiet_NaN(), true}};
    const PicturePtr source = Patterned(500, 200);
    for (const auto& c : cases) {
        auto step = std::make_shared<Recording<TPicEditRotate>>(nullptr, c.degrees, c.grow, Color());
        const PicturePtr result = step->Run(Variant(source)).ObjectAs<Picture>();
        ASSERT_TRUE(result) << c.degrees;
        const std::vector<int32_t> seen = step->Seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(Rising(seen)) << c.degrees;
        EXPECT_EQ(step->GetProgress(), 100);
        EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
        if (std::isnan(c.degrees)) {
            EXPECT_TRUE(SamePicture(result, source));
        }
    }
}

// No picture: code 4. A cancel: code 2, no picture, and the step holds no picture afterwards.
TEST_F(TPicEditRotateTest, NoPictureGivesFourAndACancelTwo) {
    auto none = std::make_shared<TPicEditRotate>();
    EXPECT_FALSE(none->Run(Variant()).ObjectAs<Picture>());
    EXPECT_EQ(none->ErrorCode(), 4);

    auto early = std::make_shared<TPicEditRotate>(Patterned(300, 300), 30, true, Color());
    early->ReqCancel();
    EXPECT_FALSE(early->Run(Variant()).ObjectAs<Picture>());
    EXPECT_EQ(early->ErrorCode(), 2);
    EXPECT_FALSE(early->Run(Variant()).ObjectAs<Picture>()) << "the run emptied the step's picture";

    auto during = std::make_shared<Recording<TPicEditRotate>>(nullptr, 10.0, true, Color());
    during->onProgress = [](Recording<TPicEditRotate>& s, int32_t) { s.ReqCancel(); };
    EXPECT_FALSE(during->Run(Variant(Patterned(300, 3000))).ObjectAs<Picture>());
    EXPECT_EQ(during->ErrorCode(), 2);
    EXPECT_LT(during->GetProgress(), 100);
}

// Steps turning on worker threads while the main thread cancels them: each ends either with a
// whole picture or with none and code 2, and nothing is shared without order.
TEST_F(TPicEditRotateTest, WorkersStopWhenTheMainThreadCancels) {
    const PicturePtr source = Patterned(900, 700);
    std::vector<std::shared_ptr<TPicEditRotate>> steps;
    for (int i = 0; i < 4; ++i) steps.push_back(std::make_shared<TPicEditRotate>(nullptr, 12.0 * (i + 1), true, Color(9, 9, 9)));
    std::vector<PicturePtr> results(steps.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < steps.size(); ++i)
        workers.emplace_back([&, i] { results[i] = steps[i]->Run(Variant(source)).ObjectAs<Picture>(); });
    // Cancel each as soon as it has done some rows (or has finished).
    for (const auto& step : steps) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (step->GetProgress() == 0 && !step->IsFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        step->ReqCancel();
    }
    for (std::thread& t : workers) t.join();
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i]->ErrorCode(), 2);
        if (!results[i]) continue;
        const PicEditServices::TurnMargins m =
            PicEditServices::TurnMarginsFor(900, 700, PicEditServices::ChangeAngleToRadian(12.0 * (i + 1)), true);
        EXPECT_EQ(results[i]->Width(), 900 + 2 * m.x);
        EXPECT_EQ(results[i]->Height(), 700 + 2 * m.y);
    }
}

// The settings window's answer: taken only when confirmed; a key it lacks gives the window's
// first value; an angle that is no number turns by 0.
TEST_F(TPicEditRotateTest, TheStepTakesTheWindowsConfirmedSettings) {
    const PicturePtr preview = Patterned(40, 30);
    const auto answer = [](bool ok, bool withKeys, double r) {
        DictionaryPtr d = NewDictionary();
        d->SetValue(Variant("UserSelectedOK"), Variant(ok));
        if (withKeys) {
            d->SetValue(Variant("R"), Variant(int32_t(r)));
            d->SetValue(Variant("Resize"), Variant(true));
            d->SetValue(Variant("BackC"), Variant(Color(10, 20, 30)));
        }
        return d;
    };
    auto step = std::make_shared<TPicEditRotate>();
    EXPECT_FALSE(step->TakeSettings(answer(false, true, 45), preview));
    EXPECT_FALSE(step->TakeSettings(nullptr, preview));
    EXPECT_EQ(step->ParamAngle, 30.0);
    EXPECT_FALSE(step->GetPreviewOfResult());

    ASSERT_TRUE(step->TakeSettings(answer(true, true, -45), preview));
    EXPECT_EQ(step->ParamAngle, -45.0);
    EXPECT_TRUE(step->ParamShouldResizeCanvas);
    EXPECT_EQ(step->ParamBGColor, Color(10, 20, 30));
    EXPECT_EQ(step->GetPreviewOfResult(), preview);
    EXPECT_EQ(step->GetIcon()->Width(), 32);

    ASSERT_TRUE(step->TakeSettings(answer(true, false, 0), nullptr));
    EXPECT_EQ(step->ParamAngle, 0.0);
    EXPECT_FALSE(step->ParamShouldResizeCanvas);
    EXPECT_EQ(step->ParamBGColor, Color(0, 0, 0));

    DictionaryPtr odd = answer(true, true, 0);
    odd->SetValue(Variant("R"), Variant(std::numeric_limits<double>::infinity()));
    ASSERT_TRUE(step->TakeSettings(odd, nullptr));
    EXPECT_EQ(step->ParamAngle, 0.0);

    // The settings request asks the rotation window: cancelled it answers false.
    PicEditSettingsSandbox settings;
    auto asked = std::make_shared<TPicEditRotate>();
    {
        ScopedHook<&WinPicEdit_Turn::SetModalRunnerForTesting> cancel([](WinPicEdit_Turn& window) { window.PushButton2()->click(); });
        EXPECT_FALSE(asked->OpenSettingWindow(preview));
    }
    PicturePtr shown;
    ScopedHook<&WinPicEdit_Turn::SetModalRunnerForTesting> ok([&](WinPicEdit_Turn& window) {
        shown = window.ParmPreviewPic();
        window.EFAngle()->setText(QStringLiteral("15"));
        window.CBReSize()->setChecked(true);
        window.PushButton1()->click();
    });
    EXPECT_TRUE(asked->OpenSettingWindow(preview));
    EXPECT_EQ(shown, preview);
    EXPECT_TRUE(asked->ParamShouldResizeCanvas);
    EXPECT_EQ(asked->ParamAngle, 15.0);
}

// The repeat command's copy turns the next picture the same way: the archive carries the angle,
// the colour and the growth, and the readable line names the angle.
TEST_F(TPicEditRotateTest, ARepeatCopyTurnsTheSameWay) {
    auto step = std::make_shared<TPicEditRotate>(nullptr, 33.5, true, Color(200, 100, 50));
    EXPECT_EQ(step->TaskName(), QStringLiteral("画像の回転"));
    EXPECT_TRUE(dynamic_cast<const NOTAttachParam*>(step.get()));
    const auto copy = std::dynamic_pointer_cast<TPicEditRotate>(step->Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ParamAngle, 33.5);
    EXPECT_TRUE(copy->ParamShouldResizeCanvas);
    EXPECT_EQ(copy->ParamBGColor, Color(200, 100, 50));
    const PicturePtr source = Patterned(60, 40);
    EXPECT_TRUE(SamePicture(copy->Run(Variant(source)).ObjectAs<Picture>(), step->Run(Variant(source)).ObjectAs<Picture>()));

    const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(step->Archive());
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->Lookup(Variant("ArchiveInfoText"), Variant()).StringValue(), QStringLiteral("画像を回転 角度:33.5"));
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(step), 2005);

    const auto fresh = std::make_shared<TPicEditRotate>();
    EXPECT_EQ(fresh->ParamAngle, 30.0);
    EXPECT_FALSE(fresh->ParamShouldResizeCanvas);
    EXPECT_EQ(fresh->ParamBGColor, Color(0, 0, 0));

    // The module's factory makes it with those defaults.
    PicEditStandardSteps factory;
    const auto made = std::dynamic_pointer_cast<TPicEditRotate>(factory.MakeRotate());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ParamAngle, 30.0);
}

}  // namespace
