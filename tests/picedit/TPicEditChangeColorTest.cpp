// The colour change step: neutral settings, hue turns that wrap, a mode it does not know, a cancel
// in the middle of a run, its archive and readable summary, the answers it takes from the colour
// dialog (also through the real dialog), and agreement with the dialog's preview routines.
#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "GeometryTestSupport.h"
#include "PicEditSettingsSandbox.h"
#include "framework/Exceptions.h"
#include "framework/Hook.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditServices.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/WinPicEdit_HSV.h"
#include "settings/DictionaryServices.h"
#include "support/SyslogLines.h"

using namespace geomtest;

namespace {

class TPicEditChangeColorTest : public ::testing::Test {
protected:
    TPicEditChangeColorTest() { PicEditClasses::RegisterArchiveClasses(); }
};

PicturePtr Changed(const PicturePtr& picture, int32_t mode, double a, double b, double c) {
    auto step = std::make_shared<TPicEditChangeColor>(nullptr, mode, a, b, c);
    return step->Run(Variant(picture)).ObjectAs<Picture>();
}

int MaxChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

DictionaryPtr Answer(std::initializer_list<std::pair<const char*, Variant>> entries) {
    DictionaryPtr dict = NewDictionary();
    for (const auto& [key, value] : entries) dict->SetValue(Variant(key), value);
    return dict;
}

// ---- Runs ----

// The step made without arguments, HSV with turn 0 and factors 1, and RGB with offsets 0 give the
// colours back (the HSV road within one level of the 8-bit conversion), keep alpha and mask, and
// change the picture in place.
TEST_F(TPicEditChangeColorTest, NeutralSettingsGiveTheColoursBack) {
    const auto neutral = std::make_shared<TPicEditChangeColor>();
    EXPECT_EQ(neutral->TaskName(), QStringLiteral("色調の変更"));
    EXPECT_EQ(neutral->ColorMode(), TPicEditChangeColor::ModeHSV);
    EXPECT_EQ(neutral->H(), 0.0);
    EXPECT_EQ(neutral->S(), 1.0);
    EXPECT_EQ(neutral->V(), 1.0);

    const PicturePtr source = Patterned(300, 240, true);
    source->Image().setPixel(3, 4, qRgba(200, 100, 50, 77));
    const struct {
        const char* what;
        std::shared_ptr<TPicEditChangeColor> step;
        int tolerance;
    } cases[] = {{"made without arguments", neutral, 1},
                 {"HSV 0, 1, 1", std::make_shared<TPicEditChangeColor>(nullptr, 0, 0.0, 1.0, 1.0), 1},
                 {"RGB 0, 0, 0", std::make_shared<TPicEditChangeColor>(nullptr, 1, 0.0, 0.0, 0.0), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr picture = Patterned(300, 240, true);
        picture->Image().setPixel(3, 4, qRgba(200, 100, 50, 77));
        const PicturePtr result = c.step->Run(Variant(picture)).ObjectAs<Picture>();
        ASSERT_EQ(result, picture) << "changed in place";
        int worst = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 300; ++x) worst = std::max(worst, MaxChannelDifference(At(result, x, y), At(source, x, y)));
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(qAlpha(At(result, 3, 4)), 77);
        EXPECT_EQ(result->Mask(false)->Image(), source->Mask(false)->Image());
        EXPECT_EQ(c.step->GetStates(), QStringLiteral("完了"));
        EXPECT_EQ(c.step->GetProgress(), 100);
        EXPECT_FALSE(c.step->TargetPicture()) << "no picture held after a finished run";
    }
}

// Turns of 0.5 and -0.5 land on the same hue; -0.1 on hue 0.05 wraps to 0.95; factors scale
// saturation and value; offsets are added and held to 0 to 255.
TEST_F(TPicEditChangeColorTest, HueTurnsWrapAndOffsetsAdd) {
    const QRgb orange = QColor::fromHsvF(0.05f, 1.0f, 1.0f).rgb();
    const struct {
        const char* what;
        QRgb from;
        int32_t mode;
        double a, b, c;
        QRgb expected;
        int tolerance;
    } cases[] = {
        {"red +0.5 is cyan", qRgb(255, 0, 0), 0, 0.5, 1, 1, qRgb(0, 255, 255), 0},
        {"red -0.5 is cyan", qRgb(255, 0, 0), 0, -0.5, 1, 1, qRgb(0, 255, 255), 0},
        {"hue 0.05 -0.1 is 0.95", orange, 0, -0.1, 1, 1, QColor::fromHsvF(0.95f, 1.0f, 1.0f).rgb(), 1},
        {"value halved", qRgb(200, 100, 50), 0, 0, 1, 0.5, qRgb(100, 50, 25), 1},
        {"saturation 0 is grey", qRgb(200, 100, 50), 0, 0, 0, 1, qRgb(200, 200, 200), 0},
        {"offsets 10, 0, -10", qRgb(100, 100, 100), 1, 10, 0, -10, qRgb(110, 100, 90), 0},
        {"offsets held to 0 to 255", qRgb(250, 5, 128), 1, 255, -255, 0.9, qRgb(255, 0, 128), 0},
        {"fractions dropped toward zero", qRgb(100, 100, 100), 1, 2.7, -2.7, 0, qRgb(102, 97, 100), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr result = Changed(Filled(260, 260, c.from), c.mode, c.a, c.b, c.c);
        ASSERT_TRUE(result);
        EXPECT_LE(MaxChannelDifference(At(result, 0, 0), c.expected), c.tolerance)
            << QColor(At(result, 0, 0)).name().toStdString();
        EXPECT_EQ(At(result, 259, 259), At(result, 0, 0));
    }
    // The wrapped hue itself, read back.
    const PicturePtr wrapped = Changed(Filled(4, 4, orange), 0, -0.1, 1, 1);
    EXPECT_NEAR(QColor(At(wrapped, 1, 1)).hsvHueF(), 0.95, 0.01);
}

// A mode it does not know changes nothing and still ends finished; no picture gives no result
// and leaves the code as it was.
TEST_F(TPicEditChangeColorTest, ModeTwoChangesNothingAndEndsFinished) {
    const PicturePtr picture = Patterned(50, 40);
    const PicturePtr before = Patterned(50, 40);
    auto step = std::make_shared<TPicEditChangeColor>(nullptr, 2, 40, 40, 40);
    const PicturePtr result = step->Run(Variant(picture)).ObjectAs<Picture>();
    ASSERT_EQ(result, picture);
    EXPECT_TRUE(SamePicture(result, before));
    EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(step->GetProgress(), 100);
    EXPECT_EQ(step->ErrorCode(), 0);

    auto none = std::make_shared<TPicEditChangeColor>(nullptr, 1, 10, 10, 10);
    EXPECT_FALSE(none->Run(Variant()).ObjectAs<Picture>());
    EXPECT_EQ(none->ErrorCode(), 0);
    EXPECT_EQ(none->GetStates(), QStringLiteral("パラメータを評価中..."));
}

// A cancel while the rows run stops at the next row: no result, "中断されました", code 2, the
// progress where it stood, the rows done changed and the others not, the picture still held.
TEST_F(TPicEditChangeColorTest, ACancelMidRunStopsAtTheNextRow) {
    const int w = 400, h = 2000;
    const PicturePtr picture = Filled(w, h, qRgb(100, 100, 100));
    auto step = std::make_shared<Recording<TPicEditChangeColor>>(nullptr, 1, 50.0, 0.0, 0.0);
    step->onProgress = [](Recording<TPicEditChangeColor>& s, int32_t percent) {
        if (percent >= 10) s.ReqCancel();
    };
    EXPECT_FALSE(step->Run(Variant(picture)).ObjectAs<Picture>());
    EXPECT_EQ(step->GetStates(), QStringLiteral("中断されました"));
    EXPECT_EQ(step->ErrorCode(), Task::ErrCanceledByRequest);
    EXPECT_GE(step->GetProgress(), 10);
    EXPECT_LT(step->GetProgress(), 100);
    EXPECT_EQ(step->TargetPicture(), picture);
    int changed = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb first = At(picture, 0, y);
        EXPECT_EQ(At(picture, w - 1, y), first) << "row " << y << " is changed whole or not at all";
        if (first == qRgb(150, 100, 100)) ++changed;
    }
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, h);
    const std::vector<int32_t> seen = step->Seen();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress never falls";
}

// The preview routines of the dialog (single-precision HSV parameters, whole-number offsets) and
// the step (double parameters) give the same bytes for what the dialog can hand over.
TEST_F(TPicEditChangeColorTest, StepAndPreviewAgree) {
    const struct {
        int32_t mode;
        int sliders[3];
    } cases[] = {{1, {10, -20, 0}}, {1, {255, -255, 37}}, {0, {25, 150, 50}}, {0, {-50, 0, 200}}, {0, {-13, 77, 101}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.sliders[0] << " " << c.sliders[1] << " " << c.sliders[2]);
        const PicturePtr source = Patterned(320, 250);
        const PicturePtr preview = PicEditServices::CopyPicture(source);
        PicturePtr stepped;
        if (c.mode == 1) {
            ASSERT_TRUE(PicEditServices::ChangeColorRGB(preview, c.sliders[0], c.sliders[1], c.sliders[2]));
            stepped = Changed(PicEditServices::CopyPicture(source), 1, c.sliders[0], c.sliders[1], c.sliders[2]);
            EXPECT_TRUE(SamePicture(stepped, preview));
        } else {
            ASSERT_TRUE(PicEditServices::ChangeColorHSV(preview, float(c.sliders[0] / 100.0), float(c.sliders[1] / 100.0),
                                                        float(c.sliders[2] / 100.0)));
            stepped = Changed(PicEditServices::CopyPicture(source), 0, c.sliders[0] / 100.0, c.sliders[1] / 100.0,
                              c.sliders[2] / 100.0);
            ASSERT_TRUE(stepped);
            // The parameters differ only by their single-precision rounding.
            int differing = 0, worst = 0;
            for (int y = 0; y < 250; ++y)
                for (int x = 0; x < 320; ++x) {
                    const int d = MaxChannelDifference(At(stepped, x, y), At(preview, x, y));
                    worst = std::max(worst, d);
                    differing += d != 0;
                }
            EXPECT_LE(worst, 1);
            EXPECT_LE(differing, 320 * 250 / 100);
        }
    }
}

// ---- Archive ----

TEST_F(TPicEditChangeColorTest, ArchiveLinesAndCopies) {
    const struct {
        int32_t mode;
        double a, b, c;
        const char* info;
    } cases[] = {{1, 10, 0, -5, "R:10 G:0 B:-5"},
                 {0, 0.25, 1.5, 0.5, "色相:.3 彩度:1.5 明度:.5"},
                 {0, -0.1, 2, 0, "色相:-.1 彩度:2. 明度:."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        auto step = std::make_shared<TPicEditChangeColor>(nullptr, c.mode, c.a, c.b, c.c);
        EXPECT_EQ(step->ArchiveInfoText(), QString::fromUtf8(c.info));
        const DictionaryPtr dict = PicEditOutLink::InitDict(step->Archive());
        ASSERT_TRUE(dict);
        const QStringList keys = {"Class:TPicEditChangeColor", "ParamR", "ParamG", "ParamB", "ParamH",
                                  "ParamS",  "ParamV",  "ParamColorMode", "ArchiveInfoText"};
        ASSERT_EQ(dict->Count(), keys.size());
        for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(dict->Key(i).StringValue(), keys[i]);
        EXPECT_TRUE(dict->Value(Variant("Class:TPicEditChangeColor")).BooleanValue());
        EXPECT_EQ(dict->Value(Variant("ParamColorMode")).VarType(), Variant(int32_t(0)).VarType());
        EXPECT_EQ(dict->Value(Variant("ParamH")).VarType(), Variant(0.0).VarType());

        const TaskPtr copy = step->Copy();
        const auto colour = std::dynamic_pointer_cast<TPicEditChangeColor>(copy);
        ASSERT_TRUE(colour);
        EXPECT_EQ(colour->ColorMode(), c.mode);
        EXPECT_EQ(colour->Archive(), step->Archive());
        EXPECT_EQ(colour->TaskName(), QStringLiteral("色調の変更"));
    }
    // Class number 2000 makes it again.
    EXPECT_TRUE(std::dynamic_pointer_cast<TPicEditChangeColor>(DictionaryServices::GetObjectByClassID(2000)));
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(std::make_shared<TPicEditChangeColor>()), 2000);
}

// A damaged archive: missing keys, values of another kind or not finite take neutral values; a
// mode that is no whole number changes nothing; a dictionary without the marker changes nothing.
TEST_F(TPicEditChangeColorTest, ADamagedArchiveTakesNeutralValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto step = std::make_shared<TPicEditChangeColor>(nullptr, 1, 10, 20, 30);
    step->InitWithArchive(DictionaryServices::Dictionary_Description(Answer(
        {{"Class:TPicEditChangeColor", Variant(true)}, {"ParamR", Variant(nan)}, {"ParamG", Variant("x")}, {"ParamS", Variant(inf)}})));
    EXPECT_EQ(step->ColorMode(), 0);
    EXPECT_EQ(step->R(), 0.0);
    EXPECT_EQ(step->G(), 0.0);
    EXPECT_EQ(step->B(), 0.0);
    EXPECT_EQ(step->H(), 0.0);
    EXPECT_EQ(step->S(), 1.0);
    EXPECT_EQ(step->V(), 1.0);

    step->InitWithArchive(DictionaryServices::Dictionary_Description(
        Answer({{"Class:TPicEditChangeColor", Variant(true)}, {"ParamColorMode", Variant(1.5)}, {"ParamR", Variant(40.0)}})));
    EXPECT_NE(step->ColorMode(), 0);
    EXPECT_NE(step->ColorMode(), 1);
    const PicturePtr picture = Patterned(30, 20);
    EXPECT_TRUE(SamePicture(step->Run(Variant(picture)).ObjectAs<Picture>(), Patterned(30, 20)));

    auto kept = std::make_shared<TPicEditChangeColor>(nullptr, 1, 10, 20, 30);
    kept->InitWithArchive(DictionaryServices::Dictionary_Description(Answer({{"ParamR", Variant(99.0)}})));
    EXPECT_EQ(kept->R(), 10.0);
    EXPECT_EQ(kept->ColorMode(), 1);
}

// ---- Settings ----

// The answers of the settings request for the dialog's answers, with the picture fitted into
// 200 x 190 as the dialog's preview and as the step's preview of the result.
TEST_F(TPicEditChangeColorTest, TheSettingsRequestsAnswers) {
    PicEditSettingsSandbox sandbox;
    const struct {
        const char* what;
        DictionaryPtr answer;
        bool taken;
        int32_t mode;
        double a, b, c;  // H, S, V or R, G, B afterwards
    } cases[] = {
        {"cancelled", Answer({{"UserSelectedOK", false}, {"AnsExchangeType", "HSV"}, {"H", 10}}), false, 1, 1, 2, 3},
        {"no type", Answer({{"UserSelectedOK", true}, {"H", 10}}), false, 1, 1, 2, 3},
        {"no answer", nullptr, false, 1, 1, 2, 3},
        {"HSV", Answer({{"UserSelectedOK", true}, {"AnsExchangeType", "HSV"}, {"H", 25}, {"S", 150}, {"V", 50}}), true, 0, 0.25, 1.5, 0.5},
        {"RGB", Answer({{"UserSelectedOK", true}, {"AnsExchangeType", "RGB"}, {"R", 10}, {"G", -20}, {"B", 0}}), true, 1, 10, -20, 0},
        {"RGB missing a key", Answer({{"UserSelectedOK", true}, {"AnsExchangeType", "RGB"}, {"R", 7}}), true, 1, 7, 0, 0},
        {"another type", Answer({{"UserSelectedOK", true}, {"AnsExchangeType", "LAB"}}), true, 1, 1, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PicturePtr handed;
        // The dialog left with the case's answer as its own.
        ScopedHook<&WinPicEdit_HSV::SetModalRunnerForTesting> dialog([&](WinPicEdit_HSV& window) {
            handed = window.ParmPreviewPic;
            window.SettingDict = c.answer;
        });
        auto step = std::make_shared<TPicEditChangeColor>(nullptr, 1, 1, 2, 3);
        EXPECT_EQ(step->OpenSettingWindow(Patterned(400, 300)), c.taken);
        ASSERT_TRUE(handed);
        EXPECT_EQ(QSize(handed->Width(), handed->Height()), QSize(200, 150));
        EXPECT_EQ(step->ColorMode(), c.mode);
        const double got[3] = {c.mode == 0 ? step->H() : step->R(), c.mode == 0 ? step->S() : step->G(),
                               c.mode == 0 ? step->V() : step->B()};
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(got[i], (&c.a)[i]) << i;
        EXPECT_EQ(step->GetPreviewOfResult() == handed, c.taken);
    }
    // The dialog closed without OK, no picture, a dialog that raises: false (the raise logged).
    {
        ScopedHook<&WinPicEdit_HSV::SetModalRunnerForTesting> closed([](WinPicEdit_HSV& window) { window.close(); });
        EXPECT_FALSE(std::make_shared<TPicEditChangeColor>()->OpenSettingWindow(Patterned(20, 20)));
    }
    ScopedHook<&WinPicEdit_HSV::SetModalRunnerForTesting> raising([](WinPicEdit_HSV&) { throw RuntimeException("broken"); });
    EXPECT_FALSE(std::make_shared<TPicEditChangeColor>()->OpenSettingWindow(nullptr));
    SyslogLines log;
    EXPECT_FALSE(std::make_shared<TPicEditChangeColor>()->OpenSettingWindow(Patterned(20, 20)));
    EXPECT_TRUE(log.Has(QStringLiteral("TPicEditChangeColorHSV")));
    EXPECT_TRUE(log.Has(QStringLiteral("ERROR@Setting")));
}

// Through the real dialog: sliders moved and OK give the step its parameters; the factory makes
// the step neutral.
TEST_F(TPicEditChangeColorTest, TheRealDialogSetsTheStep) {
    PicEditSettingsSandbox sandbox;
    PicEditStandardSteps factory;
    const auto step = std::dynamic_pointer_cast<TPicEditChangeColor>(factory.MakeChangeColor());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->S(), 1.0);

    {
        ScopedHook<&WinPicEdit_HSV::SetModalRunnerForTesting> ok([](WinPicEdit_HSV& w) {
            w.SlH()->setValue(-20);
            w.SlS()->setValue(130);
            w.SlV()->setValue(90);
            QTest::mouseClick(w.PushButton1(), Qt::LeftButton);
        });
        ASSERT_TRUE(step->OpenSettingWindow(Patterned(600, 380)));
        EXPECT_EQ(step->ColorMode(), 0);
        EXPECT_DOUBLE_EQ(step->H(), -0.2);
        EXPECT_DOUBLE_EQ(step->S(), 1.3);
        EXPECT_DOUBLE_EQ(step->V(), 0.9);
        ASSERT_TRUE(step->GetPreviewOfResult());
        EXPECT_EQ(step->GetPreviewOfResult()->Width(), 200);
    }

    ScopedHook<&WinPicEdit_HSV::SetModalRunnerForTesting> cancel([](WinPicEdit_HSV& w) {
        w.PopupMenu1()->setCurrentIndex(1);
        w.SlH()->setValue(40);
        QTest::mouseClick(w.PushButton2(), Qt::LeftButton);
    });
    EXPECT_FALSE(step->OpenSettingWindow(Patterned(600, 380)));
    EXPECT_EQ(step->ColorMode(), 0) << "a cancelled dialog leaves the step";
}

}  // namespace
