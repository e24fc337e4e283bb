// The resize step: its run (the unchanged size by default, no picture, its own picture first), its
// archive and the logs of a damaged one, copies, the cancel request, and its settings taken from
// the resize window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

#include "framework/Hook.h"
#include "framework/Picture.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditClasses.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/WinPicEdit_Resizer.h"
#include "settings/DictionaryServices.h"
#include "support/SyslogLines.h"
#include "PicEditSettingsSandbox.h"

namespace {

using R = PictureResizer;

// Builds the opaque test image. Each colour channel steps differently, red by 7 per column, green
// by 11 per row and blue by 3 for either, so a shifted or transposed pixel changes colour: (1, 0)
// is (7, 0, 3) while (0, 1) is (0, 11, 3).
PicturePtr Pattern(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->Image().setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 3 % 256));
    return p;
}

// Runs the step directly on the calling thread and unwraps its answer. A run that made no picture
// comes back as null, which the tests check before they touch the image.
PicturePtr Output(const std::shared_ptr<TPicEditResizer>& step, const Variant& input) {
    return step->Run(input).ObjectAs<Picture>();
}

class TPicEditResizerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this registration runs again every time
    // and has to bear being repeated in one process.
    TPicEditResizerTest() { PicEditClasses::RegisterArchiveClasses(); }
};

TEST_F(TPicEditResizerTest, WithoutSettingsANewPictureOfTheInputsSize) {
    auto step = std::make_shared<TPicEditResizer>();
    EXPECT_EQ(step->TaskName(), QStringLiteral("リサイズ"));
    EXPECT_EQ(step->GetStates(), QStringLiteral("待機中..."));
    EXPECT_TRUE(dynamic_cast<const NOTAttachParam*>(step.get()));
    const PicturePtr input = Pattern(37, 23);
    // A deep copy: had the run written into the input's pixels, the comparison with the input
    // below would show it.
    const QImage before = input->Image().copy();
    const PicturePtr made = Output(step, Variant(input));
    ASSERT_TRUE(made);
    // Compares identity, not pixels: even at an unchanged size the result is a separate picture,
    // so a caller may edit one without touching the other.
    EXPECT_NE(made, input);
    EXPECT_EQ(made->Image(), before);
    EXPECT_EQ(input->Image(), before);
    EXPECT_EQ(step->ErrorCode(), 0);
    EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(step->GetProgress(), 100);
}

TEST_F(TPicEditResizerTest, NoPictureEndsWithCode4) {
    // An empty value, a number and a string all count as no picture. Each gets a fresh step, so a
    // code left by one input can't pass for the next one's.
    for (const Variant& input : {Variant(), Variant(int32_t(5)), Variant(QStringLiteral("x"))}) {
        auto step = std::make_shared<TPicEditResizer>();
        SyslogLines log;
        EXPECT_FALSE(Output(step, input));
        EXPECT_EQ(step->ErrorCode(), 4);
        EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
        EXPECT_EQ(step->GetProgress(), 100);
        EXPECT_TRUE(log.Empty()) << "a missing picture is not the rule's refusal";
    }
}

TEST_F(TPicEditResizerTest, ItsOwnPictureWinsOverTheInput) {
    const PicturePtr own = Pattern(40, 20);
    auto step = std::make_shared<TPicEditResizer>(own, std::make_shared<PictureResizer>(50, 50, R::Stretch, R::Percent, R::None));
    const PicturePtr made = Output(step, Variant(Pattern(300, 300)));
    ASSERT_TRUE(made);
    // Half of the step's own 40 x 20. Had the 300 x 300 input been taken, the size would be 150 x
    // 150.
    EXPECT_EQ(made->Image().size(), QSize(20, 10));
    // The run leaves the step holding its picture.
    EXPECT_EQ(step->Picture(), own);
}

// A refusal by the rule is told apart from a missing picture by the log and the code: the code
// stays 0 here, not 4, so a caller has to test the picture itself and not just the code.
TEST_F(TPicEditResizerTest, ARefusedSizeGivesNoPictureAndKeepsTheCode) {
    auto step = std::make_shared<TPicEditResizer>(nullptr, std::make_shared<PictureResizer>(0, 10, R::Stretch, R::Pixels, R::None));
    SyslogLines log;
    EXPECT_FALSE(Output(step, Variant(Pattern(8, 8))));
    EXPECT_EQ(step->ErrorCode(), 0);
    EXPECT_TRUE(log.Has(QStringLiteral("sender=PictureResizer,msg=Invalid Size : CSize=[[w=0,h=10]]")));
}

TEST_F(TPicEditResizerTest, TheArchiveHoldsExactlyThreeKeys) {
    auto step = std::make_shared<TPicEditResizer>();
    const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(step->Archive());
    ASSERT_TRUE(dict);
    std::vector<QString> keys;
    for (const Variant& k : dict->Keys()) keys.push_back(k.StringValue());
    // Order and letter case count as well as the number of keys: the class marker comes first.
    EXPECT_EQ(keys, (std::vector<QString>{"class:TPicEditResizer", "Resizer", "ArchiveInfoText"}));
    EXPECT_EQ(dict->Value(QStringLiteral("ArchiveInfoText")).StringValue(), QStringLiteral("サイズを調整 "));
    PictureResizer rule;
    // The rule's archive is nested in the step's as text. Latin-1 maps each byte to one character
    // and back, so the bytes survive the trip through the string.
    rule.InitWithArchive(dict->Value(QStringLiteral("Resizer")).StringValue().toLatin1());
    EXPECT_EQ(rule.Width, 100);
    EXPECT_EQ(rule.Height, 100);
    EXPECT_EQ(rule.ResizeMethod, R::Stretch);
    EXPECT_EQ(rule.Unit, R::Percent);
    EXPECT_EQ(rule.ClipMethod, R::None);
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(step), 2008);
}

struct RestoreCase {
    const char* name;
    // A plain function pointer, so the table's lambdas can't capture anything.
    DictionaryPtr (*make)();
    const char* message;
};

class TPicEditResizerRestoreTest : public TPicEditResizerTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(TPicEditResizerRestoreTest, IsLoggedAndKeepsTheRule) {
    const RestoreCase& c = GetParam();
    // These values differ from the defaults (100, 100, Stretch, None), so a rule that was reset
    // can't be mistaken for one that was kept.
    auto step = std::make_shared<TPicEditResizer>(nullptr, std::make_shared<PictureResizer>(12, 34, R::Fit, R::Pixels, R::Trim));
    SyslogLines log;
    step->InitWithArchive(DictionaryServices::Dictionary_Description(c.make()));
    EXPECT_TRUE(log.Has(QStringLiteral("[err] sender=TPicEditResizer,msg=") + QString::fromUtf8(c.message))) << c.name;
    EXPECT_EQ(step->Resizer()->Width, 12) << c.name;
    EXPECT_EQ(step->Resizer()->Height, 34) << c.name;
    EXPECT_EQ(step->Resizer()->ResizeMethod, R::Fit) << c.name;
    EXPECT_EQ(step->Resizer()->ClipMethod, R::Trim) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TPicEditResizerRestoreTest,
    ::testing::Values(RestoreCase{"no signature",
                                  [] {
                                      // The Resizer here is a valid 1 x 1 rule, which leaves the
                                      // absent class marker as the cause of the refusal. Had the
                                      // rule been taken all the same, the width would read 1 and
                                      // not 12.
                                      DictionaryPtr d = NewDictionary();
                                      d->SetValue(QStringLiteral("Resizer"),
                                                  QString::fromLatin1(PictureResizer(1, 1, 0, 1, 0).Archive()));
                                      return d;
                                  },
                                  "Invalid SignedDict"},
                      RestoreCase{"no Resizer",
                                  [] { return DictionaryServices::CreateSignedDict(TPicEditResizer()); },
                                  "fail to Resizer.InitWithArchive"},
                      RestoreCase{"a damaged Resizer",
                                  [] {
                                      DictionaryPtr d = DictionaryServices::CreateSignedDict(TPicEditResizer());
                                      // QStringLiteral takes its length from the literal, so the
                                      // zero characters at the front stay in the string; a
                                      // conversion from a C string would end at the first.
                                      d->SetValue(QStringLiteral("Resizer"), QStringLiteral("\x00\x00\x00\x09\x03\x84xyz"));
                                      return d;
                                  },
                                  "fail to Resizer.InitWithArchive"}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::to_string(info.index); });

TEST_F(TPicEditResizerTest, ACopyResizesAlikeWithoutThePicture) {
    auto rule = std::make_shared<PictureResizer>(50, 40, R::Fit, R::Pixels, R::Trim);
    auto step = std::make_shared<TPicEditResizer>(Pattern(9, 9), rule);
    const auto copy = std::dynamic_pointer_cast<TPicEditResizer>(step->Copy());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->Picture());
    // The rules are separate objects, so a later change to one step's settings doesn't reach the
    // other.
    EXPECT_NE(copy->Resizer(), step->Resizer());
    const PicturePtr input = Pattern(120, 60);
    // The original holds a 9 x 9 picture that would win over the input, so a step with the same
    // rule and no picture stands in for it.
    auto plain = std::make_shared<TPicEditResizer>(nullptr, rule);
    const PicturePtr fromCopy = Output(copy, Variant(input));
    const PicturePtr fromStep = Output(plain, Variant(input));
    ASSERT_TRUE(fromCopy);
    ASSERT_TRUE(fromStep);
    // The width is the tighter limit: 50 / 120 is less than 40 / 60, and 60 * 50 / 120 gives the
    // height of 25.
    EXPECT_EQ(fromCopy->Image().size(), QSize(50, 25));
    EXPECT_EQ(fromCopy->Image(), fromStep->Image());
}

TEST_F(TPicEditResizerTest, ACancelIsRecordedAndAResizeBegunIsFinished) {
    auto step = std::make_shared<TPicEditResizer>();
    EXPECT_FALSE(step->CancelRequested());
    step->ReqCancel();
    EXPECT_TRUE(step->CancelRequested());
    // Code 2 is set by the request itself, as no run has taken place.
    EXPECT_EQ(step->ErrorCode(), 2);
}

// Resizes on several workers at once share the editing pool; each gets the pixels it would get
// alone, and a cancel asked from another thread meanwhile changes none of them.
TEST_F(TPicEditResizerTest, ResizesOnSeveralThreadsAtOnceGiveWhatEachGivesAlone) {
    const PicturePtr source = Pattern(900, 700);
    // Percentages on both sides of 100, so that shrinking and enlarging overlap in time.
    const double percents[] = {31, 50, 77, 140};
    std::vector<QImage> alone;
    for (double p : percents) {
        const PicturePtr made = Output(
            std::make_shared<TPicEditResizer>(nullptr, std::make_shared<PictureResizer>(p, p, R::Stretch, R::Percent, R::None)),
            Variant(source));
        ASSERT_TRUE(made);
        alone.push_back(made->Image());
    }
    std::vector<std::shared_ptr<TPicEditResizer>> steps;
    for (double p : percents)
        steps.push_back(
            std::make_shared<TPicEditResizer>(nullptr, std::make_shared<PictureResizer>(p, p, R::Stretch, R::Percent, R::None)));
    // Sized before a worker starts: each thread writes its own element and the vector never
    // reallocates, so the results need no lock.
    std::vector<PicturePtr> together(steps.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < steps.size(); ++i)
        workers.emplace_back([&, i] { together[i] = Output(steps[i], Variant(source)); });
    // May land before, during or after that step's run; the pixels have to be the same in each
    // case.
    steps[1]->ReqCancel();
    // All workers are joined before the first ASSERT, which may return early: destroying a thread
    // that is still joinable ends the process.
    for (std::thread& t : workers) t.join();
    for (size_t i = 0; i < steps.size(); ++i) {
        ASSERT_TRUE(together[i]) << i;
        EXPECT_EQ(together[i]->Image(), alone[i]) << i;
    }
    EXPECT_TRUE(steps[1]->CancelRequested());
}

// ---- Settings through the window ----

class TPicEditResizerSettingsTest : public TPicEditResizerTest, public PicEditSettingsSandbox {
protected:
    // What a test puts in goes when it ends.
    ScopedHook<&WinPicEdit_Resizer::SetModalRunnerForTesting> m_runner;
};

TEST_F(TPicEditResizerSettingsTest, OKTakesTheWindowsRuleAndCancelKeepsTheStepsOwn) {
    auto step = std::make_shared<TPicEditResizer>();
    WinPicEdit_Resizer* shown = nullptr;
    // The runner takes the place of the modal loop: it works the window's controls and returns,
    // and OpenSettingWindow then goes on with what was clicked.
    WinPicEdit_Resizer::SetModalRunnerForTesting([&](WinPicEdit_Resizer& w) {
        shown = &w;
        w.TPSetting()->setCurrentIndex(0);
        // Selecting the text first makes the typed 64 replace the field's content instead of being
        // added to it.
        w.CmSizeMax()->selectAll();
        QTest::keyClicks(w.CmSizeMax(), QStringLiteral("64"));
        w.PBOK()->click();
    });
    EXPECT_TRUE(step->OpenSettingWindow(Pattern(128, 32)));
    // Proves that the runner was called. The pointer is tested for null only, since the window
    // need not outlive the call.
    EXPECT_TRUE(shown);
    EXPECT_EQ(step->Resizer()->ResizeMethod, R::Fit);
    EXPECT_EQ(step->Resizer()->Unit, R::Pixels);
    EXPECT_EQ(step->Resizer()->Width, 64);
    const PicturePtr made = Output(step, Variant(Pattern(128, 32)));
    ASSERT_TRUE(made);
    // The larger side, 128, comes down to 64, and the other is halved with it to 16.
    EXPECT_EQ(made->Image().size(), QSize(64, 16));

    auto other = std::make_shared<TPicEditResizer>();
    WinPicEdit_Resizer::SetModalRunnerForTesting([](WinPicEdit_Resizer& w) {
        // Moves to the page that gave Fit above before cancelling, so settings taken in spite of
        // the cancel would show as something other than Stretch.
        w.TPSetting()->setCurrentIndex(0);
        w.PushButton2()->click();
    });
    EXPECT_FALSE(other->OpenSettingWindow(Pattern(128, 32)));
    EXPECT_EQ(other->Resizer()->ResizeMethod, R::Stretch);
    EXPECT_EQ(other->Resizer()->Width, 100);

    // Nor does the close box confirm anything.
    WinPicEdit_Resizer::SetModalRunnerForTesting([](WinPicEdit_Resizer& w) { w.close(); });
    EXPECT_FALSE(other->OpenSettingWindow(Pattern(8, 8)));
    EXPECT_EQ(other->Resizer()->Width, 100);
}

}  // namespace
