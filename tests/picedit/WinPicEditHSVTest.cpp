// The colour change dialog: its frame and controls; the first opening and restored answers
// (also damaged ones); type switches and reset; Cancel, OK and the close box with the settings
// store; the answer's copy; the live preview on every slider step, painted and equal to the
// step's change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

#include "GeometryTestSupport.h"
#include "PicEditSettingsSandbox.h"
#include "controls/KiriImgView.h"
#include "framework/Hook.h"
#include "picedit/PicEditServices.h"
#include "picedit/PictureResizer.h"
#include "picedit/WinPicEdit_HSV.h"

using namespace geomtest;

namespace {

// The store files this dialog's answer under this text. SigName() returns the same text and the
// answer carries it as EditFunctionName, so the helpers below read exactly what the window wrote.
const QString kFunction = QStringLiteral("ChangeColorHSV");

// Tests drive the dialog without a real modal loop: Open() leaves a window on screen that is
// already set up, the test moves its controls, and the result is read from the labels and from the
// stored dictionary. The helpers are static because they need nothing from the fixture object.
class WinPicEditHSVTest : public ::testing::Test, public PicEditSettingsSandbox {
protected:
    // Whatever a test installs goes when it ends.
    ScopedHook<&WinPicEdit_HSV::SetModalRunnerForTesting> m_modalRunnerForTesting;

    // Sets the window up as the colour step does and leaves it shown for the test to work in.
    static void Open(WinPicEdit_HSV& window, const PicturePtr& picture) {
        // An empty runner ends the modal run at once, so ShowWithPreviwPicture returns with the
        // window set up and no event loop waiting for a user. The hook is emptied again right
        // after, and show() puts the window on screen for the painting, grabbing and mouse steps
        // of the tests.
        WinPicEdit_HSV::SetModalRunnerForTesting([](WinPicEdit_HSV&) {});
        window.ShowWithPreviwPicture(picture, nullptr);
        WinPicEdit_HSV::SetModalRunnerForTesting({});
        window.show();
    }
    static DictionaryPtr Stored() { return PicEditPrefCenter::GetDict(kFunction); }
    static void Store(std::initializer_list<std::pair<const char*, Variant>> entries) {
        // Entries that are left out of the list are not written here, which is how the rows with a
        // partial answer are made. SetDict comes last, so the store receives the dictionary with
        // its entries already in place.
        DictionaryPtr dict = PicEditPrefCenter::CreateDict(kFunction);
        for (const auto& [key, value] : entries) dict->SetValue(Variant(key), value);
        PicEditPrefCenter::SetDict(kFunction, dict);
    }
    static int Value(const DictionaryPtr& dict, const char* key) { return dict->Value(Variant(key)).Int32Value(); }

public:
    // One visible state of the dialog. The arrays follow the order of the sliders: hue, saturation
    // and value in HSV, or red, green and blue in RGB. The type is public because the two neutral
    // states below are built from it outside the class.
    struct Shown {
        QString tags[3];
        // The range is shared by the three sliders except for the hue. ExpectShown also takes a
        // minimum of 0 as the mark of an HSV state, so an RGB state has to start elsewhere, as it
        // does with -255.
        int minimum, maximum;
        int values[3];
        QString labels[3];
    };
    static void ExpectShown(WinPicEdit_HSV& w, const Shown& s) {
        QLabel* tags[] = {w.STTagH(), w.STTagS(), w.STTagV()};
        QSlider* sliders[] = {w.SlH(), w.SlS(), w.SlV()};
        QLabel* labels[] = {w.STH(), w.STS(), w.STV()};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tags[i]->text(), s.tags[i]);
            EXPECT_EQ(sliders[i]->value(), s.values[i]);
            EXPECT_EQ(labels[i]->text(), s.labels[i]);
            // In HSV the hue's slider runs from -50 to 50, the factors' over the shown range.
            const bool hue = i == 0 && s.minimum == 0;
            EXPECT_EQ(sliders[i]->minimum(), hue ? -50 : s.minimum);
            EXPECT_EQ(sliders[i]->maximum(), hue ? 50 : s.maximum);
        }
    }
};

// Neutral values leave the picture's colours alone: a hue turn of 0 and two factors of 100
// percent. The hue label carries a sign and no unit, the factor labels a percent sign and no plus.
const WinPicEditHSVTest::Shown kNeutralHSV = {{"色相：", "彩度：", "明度："}, 0, 200, {0, 100, 100}, {"0", "100%", "100%"}};
// The RGB values are offsets added to the channels, so neutral is 0 for each of them rather than
// 100.
const WinPicEditHSVTest::Shown kNeutralRGB = {{"赤：", "緑：", "青："}, -255, 255, {0, 0, 0}, {"0", "0", "0"}};

// ---- Frame ----

TEST_F(WinPicEditHSVTest, TheFrameAndItsControlsAsDesigned) {
    WinPicEdit_HSV window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("色調の変更"));
    EXPECT_EQ(window.size(), QSize(526, 281));
    EXPECT_EQ(window.minimumSize(), QSize(64, 64));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.SigName(), kFunction);

    // Each row gives a control, its place and its text. The text counts only for labels and push
    // buttons; for a slider or the combo box the casts in the loop below yield null and the column
    // is ignored.
    const struct {
        QWidget* control;
        QRect place;
        QString text;
    } cases[] = {
        {window.CanPreviewView(), {14, 21, 200, 190}, {}},
        {window.SlH(), {269, 77, 211, 16}, {}},
        {window.SlS(), {269, 107, 211, 16}, {}},
        {window.SlV(), {269, 137, 211, 16}, {}},
        {window.Separator1(), {373, 96, 2, 8}, {}},
        {window.Separator2(), {373, 126, 2, 8}, {}},
        {window.Separator3(), {373, 156, 2, 8}, {}},
        {window.STTagH(), {214, 73, 50, 20}, "色相："},
        {window.STTagS(), {214, 103, 50, 20}, "彩度："},
        {window.STTagV(), {214, 135, 50, 20}, "明度："},
        {window.PushButton1(), {430, 241, 69, 20}, "OK"},
        {window.PushButton2(), {338, 241, 80, 20}, "キャンセル"},
        {window.PushButton3(), {225, 241, 80, 20}, "リセット"},
        {window.STH(), {473, 90, 40, 20}, "0"},
        {window.STS(), {473, 120, 40, 20}, "100%"},
        {window.STV(), {473, 150, 40, 20}, "100%"},
        {window.PopupMenu1(), {338, 21, 149, 20}, {}},
        {window.StaticText4(), {250, 24, 81, 20}, "変更の方法："},
        {window.Separator4(), {0, 223, 526, 4}, {}},
        {window.CanPreview(), {14, 295, 200, 190}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->geometry(), c.place);
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), c.text);
        }
        if (auto* button = qobject_cast<QPushButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
    }
    EXPECT_EQ(window.PopupMenu1()->count(), 2);
    EXPECT_EQ(window.PopupMenu1()->itemText(0), QStringLiteral("HSV(色相彩度明度)"));
    EXPECT_EQ(window.PopupMenu1()->itemText(1), QStringLiteral("RGB(赤緑青)"));
    EXPECT_EQ(window.PopupMenu1()->currentIndex(), 0);
    EXPECT_TRUE(window.PushButton1()->isDefault());
    for (QSlider* s : {window.SlH(), window.SlS(), window.SlV()}) {
        EXPECT_EQ(s->singleStep(), 1);
        EXPECT_EQ(s->pageStep(), 20);
        EXPECT_TRUE(s->hasTracking());
    }
    EXPECT_EQ(window.SlH()->minimum(), -50);
    EXPECT_EQ(window.SlH()->maximum(), 50);
    // The window itself is shown at this point, so a false result means that this control is
    // hidden in its own right and not merely through its parent.
    EXPECT_FALSE(window.CanPreview()->isVisible());
    EXPECT_EQ(window.CanPreview()->focusPolicy(), Qt::NoFocus);

    // Anchors: the preview grows with the window, the controls right of it follow the right edge,
    // the buttons also the bottom, the rule stretches.
    window.resize(626, 331);
    // The window grows by 100 across and 50 down, and pending events are handled before the places
    // are read. The preview goes from 200 x 190 to 300 x 240, the first slider moves only from x
    // 269 to 369, and OK moves from (430, 241) to (530, 291).
    QApplication::processEvents();
    EXPECT_EQ(window.CanPreviewView()->geometry(), QRect(14, 21, 300, 240));
    EXPECT_EQ(window.SlH()->geometry(), QRect(369, 77, 211, 16));
    EXPECT_EQ(window.PushButton1()->geometry(), QRect(530, 291, 69, 20));
    EXPECT_EQ(window.Separator4()->geometry(), QRect(0, 273, 626, 4));
    // This control has no anchor to the edges. At y 295 it lay below the old height of 281 but is
    // inside the new one of 331, so it is the hidden state, not the place, that keeps it out of
    // sight.
    EXPECT_EQ(window.CanPreview()->geometry(), QRect(14, 295, 200, 190));
}

TEST_F(WinPicEditHSVTest, ValueLabelsPrintZeroPlainly) {
    // Zero is the edge case of the signed form: 10 gives +10, but 0 gets no plus. The percent form
    // never adds a plus in these rows and keeps the minus of a negative number.
    const struct {
        int value;
        const char* signedText;
        const char* percentText;
    } cases[] = {{0, "0", "0%"}, {10, "+10", "10%"}, {-20, "-20", "-20%"}, {255, "+255", "255%"}, {1, "+1", "1%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(WinPicEdit_HSV::SignedText(c.value), QString::fromUtf8(c.signedText)) << c.value;
        EXPECT_EQ(WinPicEdit_HSV::PercentText(c.value), QString::fromUtf8(c.percentText)) << c.value;
    }
}

// ---- Opening ----

// Nothing stored: HSV at neutral, and the neutral answer is in the store before any move.
TEST_F(WinPicEditHSVTest, FirstOpeningStoresTheNeutralAnswer) {
    WinPicEdit_HSV window;
    Open(window, Patterned(120, 90));
    ExpectShown(window, kNeutralHSV);
    EXPECT_EQ(window.PopupMenu1()->currentIndex(), 0);
    const DictionaryPtr stored = Stored();
    ASSERT_TRUE(stored);
    // Pointers are compared here, not contents. The window works on the very dictionary the store
    // holds, so a slider move is in the store at once, without a separate save and before any OK.
    EXPECT_EQ(stored, window.SettingDict) << "the store's own dictionary";
    const struct {
        const char* key;
        Variant value;
    } expected[] = {{"H", 0}, {"S", 100}, {"V", 100}, {"R", 0}, {"G", 0}, {"B", 0}, {"AnsExchangeType", "HSV"},
                    {"UserSelectedOK", false}, {"EditFunctionName", "ChangeColorHSV"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        // An absent key stops the test here, before its value is read. The comparison goes through
        // StringValue, so that one table can hold numbers, booleans and text.
        ASSERT_TRUE(stored->HasKey(Variant(e.key)));
        EXPECT_EQ(stored->Value(Variant(e.key)).StringValue(), e.value.StringValue());
    }
    EXPECT_FALSE(window.IsUserAnserOk());
    EXPECT_GE(window.PreviewDraws(), 1);
}

// Stored answers restored: RGB with its ranges and signed labels; HSV with its values; a damaged
// answer (keys missing, a value of another kind, a type of another name) opens with neutral
// values where it holds none, and the store holds a whole answer again.
TEST_F(WinPicEditHSVTest, StoredAnswersAreRestored) {
    const struct {
        const char* what;
        std::initializer_list<std::pair<const char*, Variant>> stored;
        int popup;
        Shown shown;
    } cases[] = {
        {"RGB", {{"AnsExchangeType", "RGB"}, {"R", 10}, {"G", -20}, {"B", 0}, {"UserSelectedOK", true}}, 1,
         {{"赤：", "緑：", "青："}, -255, 255, {10, -20, 0}, {"+10", "-20", "0"}}},
        {"HSV", {{"AnsExchangeType", "HSV"}, {"H", -30}, {"S", 150}, {"V", 0}}, 0,
         {{"色相：", "彩度：", "明度："}, 0, 200, {-30, 150, 0}, {"-30", "150%", "0%"}}},
        {"HSV missing S and V", {{"AnsExchangeType", "HSV"}, {"H", 20}}, 0,
         {{"色相：", "彩度：", "明度："}, 0, 200, {20, 100, 100}, {"+20", "100%", "100%"}}},
        {"no type, H of another kind", {{"H", "much"}, {"S", 50}}, 0,
         {{"色相：", "彩度：", "明度："}, 0, 200, {0, 50, 100}, {"0", "50%", "100%"}}},
        {"RGB without values", {{"AnsExchangeType", "RGB"}}, 1, kNeutralRGB},
        {"another type reads as RGB", {{"AnsExchangeType", "LAB"}, {"R", 5}, {"G", 6}, {"B", 7}}, 1,
         {{"赤：", "緑：", "青："}, -255, 255, {5, 6, 7}, {"+5", "+6", "+7"}}},
        {"values beyond the sliders", {{"AnsExchangeType", "RGB"}, {"R", 999}, {"G", -999}, {"B", 12.9}}, 1,
         {{"赤：", "緑：", "青："}, -255, 255, {255, -255, 12}, {"+255", "-255", "+12"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window of the row before has written a whole answer under the same key. Releasing
        // the store and then storing the row's own entries keeps that answer from filling the gaps
        // this row is meant to have.
        PicEditPrefCenter::ReleasePicEditPrefCenter();
        Store(c.stored);
        WinPicEdit_HSV window;
        Open(window, Patterned(120, 90));
        EXPECT_EQ(window.PopupMenu1()->currentIndex(), c.popup);
        ExpectShown(window, c.shown);
        const DictionaryPtr stored = Stored();
        // The first row stores true on purpose. An OK from an earlier use must not count as an
        // answer to this opening.
        EXPECT_FALSE(stored->Value(Variant("UserSelectedOK")).BooleanValue()) << "reset at every opening";
        // The shown type's three keys must equal the slider positions, so adjusted values go back
        // into the store: 999 becomes 255, -999 becomes -255 and 12.9 becomes 12. The other type's
        // keys are only required to be numbers, which the loop after it checks for all six.
        const char* keys[] = {c.popup == 0 ? "H" : "R", c.popup == 0 ? "S" : "G", c.popup == 0 ? "V" : "B"};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Value(stored, keys[i]), c.shown.values[i]) << keys[i];
        for (const char* key : {"H", "S", "V", "R", "G", "B"})
            EXPECT_TRUE(stored->Value(Variant(key)).IsNumeric()) << key << " made whole";
        // For the row stored as LAB this proves that the unknown name itself is replaced: the
        // dialog opens as RGB and the store says RGB afterwards.
        EXPECT_EQ(stored->Value(Variant("AnsExchangeType")).StringValue(), c.popup == 0 ? "HSV" : "RGB");
    }
}

// ---- Switching and reset ----

TEST_F(WinPicEditHSVTest, TypeSwitchesResetTheChosenType) {
    WinPicEdit_HSV window;
    Open(window, Patterned(120, 90));
    window.SlH()->setValue(-30);
    window.SlS()->setValue(40);
    // Changing the index from code is enough to switch the type, so the dialog also reacts to
    // changes that do not come from the user. Everything moved so far is dropped in favour of the
    // new type's neutral values.
    window.PopupMenu1()->setCurrentIndex(1);
    ExpectShown(window, kNeutralRGB);
    EXPECT_EQ(Stored()->Value(Variant("AnsExchangeType")).StringValue(), "RGB");
    for (const char* key : {"R", "G", "B"}) EXPECT_EQ(Value(Stored(), key), 0);

    // The same three sliders now serve the colour channels, the first one writing R and the third
    // one B. Their keys differ from the HSV ones, which is why the checks name R and B.
    window.SlH()->setValue(100);
    window.SlV()->setValue(-7);
    EXPECT_EQ(window.STH()->text(), "+100");
    EXPECT_EQ(Value(Stored(), "R"), 100);
    EXPECT_EQ(Value(Stored(), "B"), -7);
    window.PopupMenu1()->setCurrentIndex(0);
    ExpectShown(window, kNeutralHSV);
    // H was -30 and S was 40 before the switch to RGB. Coming back gives 0 and 100, so the values
    // of a type are not remembered across a switch.
    EXPECT_EQ(Value(Stored(), "H"), 0);
    EXPECT_EQ(Value(Stored(), "S"), 100);
    EXPECT_EQ(Value(Stored(), "V"), 100);

    // Another text changes nothing.
    window.SetExchangeType(QStringLiteral("LAB"));
    // An unknown name is treated differently here than in a stored answer: the setter ignores it
    // and HSV stays, whereas a stored LAB opens as RGB.
    EXPECT_EQ(Stored()->Value(Variant("AnsExchangeType")).StringValue(), "HSV");
}

// Reset puts the shown type at neutral; with every slider already there it recomputes no preview,
// yet writes the neutral texts and keys.
TEST_F(WinPicEditHSVTest, ResetWithoutChangeDrawsNothing) {
    WinPicEdit_HSV window;
    Open(window, Patterned(120, 90));
    // No slider will move in the first reset, and a QSlider reports a value only when it changes.
    // The stale text therefore shows whether reset writes the labels itself instead of relying on
    // the sliders' signals.
    window.STH()->setText(QStringLiteral("stale"));
    int before = window.PreviewDraws();
    QTest::mouseClick(window.PushButton3(), Qt::LeftButton);
    EXPECT_EQ(window.PreviewDraws(), before);
    ExpectShown(window, kNeutralHSV);

    window.SlS()->setValue(60);
    window.SlV()->setValue(170);
    // The count is read again because the two moves above drew previews too. The hue still stands
    // at 0, so the reset moves only saturation from 60 and value from 170 back to 100, which makes
    // two draws and not three.
    before = window.PreviewDraws();
    QTest::mouseClick(window.PushButton3(), Qt::LeftButton);
    EXPECT_EQ(window.PreviewDraws(), before + 2) << "one preview for each slider that moved";
    ExpectShown(window, kNeutralHSV);
    EXPECT_EQ(window.PopupMenu1()->currentIndex(), 0);
    EXPECT_EQ(Value(Stored(), "S"), 100);
}

// ---- Ending ----

TEST_F(WinPicEditHSVTest, CancelOkAndTheCloseBox) {
    enum Ending { Cancel, Escape, CloseBox, Ok };
    const struct {
        const char* what;
        Ending ending;
        bool ok;
    } cases[] = {{"Cancel", Cancel, false}, {"Escape", Escape, false}, {"close box", CloseBox, false}, {"OK", Ok, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PicEditPrefCenter::ReleasePicEditPrefCenter();
        const PicturePtr source = Patterned(120, 90);
        WinPicEdit_HSV window;
        // The runner plays the user inside ShowWithPreviwPicture, which returns once the chosen
        // ending has been carried out. It holds c by reference, so it must not be used after this
        // row; the Open() call further down replaces it and then empties the hook.
        WinPicEdit_HSV::SetModalRunnerForTesting([&](WinPicEdit_HSV& w) {
            w.SlH()->setValue(12);
            w.SlV()->setValue(80);
            switch (c.ending) {
            case Cancel: QTest::mouseClick(w.PushButton2(), Qt::LeftButton); break;
            case Escape: QTest::keyClick(&w, Qt::Key_Escape); break;
            case CloseBox: w.close(); break;
            case Ok: QTest::mouseClick(w.PushButton1(), Qt::LeftButton); break;
            }
        });
        window.ShowWithPreviwPicture(source, nullptr);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.IsUserAnserOk(), c.ok);
        // The moved values are in the answer even after Cancel, with H at 12 and V at 80. Only
        // UserSelectedOK tells a confirmed answer from a cancelled one, so a caller has to look at
        // it before using the numbers.
        const DictionaryPtr answer = window.GetSettingDict();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Value(Variant("UserSelectedOK")).BooleanValue(), c.ok);
        EXPECT_EQ(Value(answer, "H"), 12);
        EXPECT_EQ(Value(answer, "V"), 80);
        // ParmPreviewPic carries the picture in and the result out. OK puts the changed preview in
        // its place, while the other endings leave the very object that was passed in, which is
        // why pointers are compared.
        if (c.ok)
            EXPECT_EQ(window.ParmPreviewPic, window.AttachedPreviewPicture()) << "OK keeps the changed preview";
        else
            EXPECT_EQ(window.ParmPreviewPic, source);
        window.CloseSetting();

        // The next opening shows the moved values, whichever way this one ended.
        WinPicEdit_HSV again;
        Open(again, source);
        EXPECT_EQ(again.SlH()->value(), 12);
        EXPECT_EQ(again.SlV()->value(), 80);
        EXPECT_EQ(again.STH()->text(), "+12");
        EXPECT_EQ(again.STV()->text(), "80%");
    }
}

// The answer is a copy: changing it leaves the store.
TEST_F(WinPicEditHSVTest, TheAnswerIsACopy) {
    WinPicEdit_HSV window;
    Open(window, Patterned(60, 40));
    window.SlS()->setValue(33);
    const DictionaryPtr answer = window.GetSettingDict();
    ASSERT_TRUE(answer);
    // The first check shows two separate objects, the next one equal content. The writes that
    // follow go to the copy only, so the store keeps 33 and the window does not take the forged OK
    // for its own.
    EXPECT_NE(answer, window.SettingDict);
    EXPECT_EQ(Value(answer, "S"), 33);
    answer->SetValue(Variant("S"), Variant(1));
    answer->SetValue(Variant("UserSelectedOK"), Variant(true));
    EXPECT_EQ(Value(Stored(), "S"), 33);
    EXPECT_FALSE(window.IsUserAnserOk());
}

// ---- The preview ----

// A drag over a slider makes and paints the preview at every step; the preview is the step's
// change of the source, shown on the grey background.
TEST_F(WinPicEditHSVTest, ADragRedrawsEachStep) {
    WinPicEdit_HSV window;
    Open(window, Filled(100, 50, qRgb(100, 100, 100)));
    // In RGB on a flat picture the outcome can be computed by hand: only the red channel moves, by
    // the slider's value. Handling the pending events afterwards gets the outstanding paints done
    // before the drag starts counting.
    window.PopupMenu1()->setCurrentIndex(1);
    QApplication::processEvents();
    QSlider* slider = window.SlH();
    // The slider's own option set-up is protected, so the option is filled by hand. initFrom
    // covers only the general widget state; without range and position the style would place the
    // handle elsewhere and the press would miss it.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint start = handle.center();
    QMouseEvent press(QEvent::MouseButtonPress, start, slider->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    int steps = 0, lastValue = slider->value();
    for (int dx = 4; dx <= 40; dx += 4) {
        const int draws = window.PreviewDraws(), paints = window.PreviewPaints();
        const QPoint at = start + QPoint(dx, 0);
        // A move has no button that caused it, but it must name the left button as held down, or
        // the slider would not treat it as part of a drag.
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        // A move that leaves the value as it was has nothing to redraw and is not counted. The
        // minimum of five steps after the loop keeps the test from passing when hardly any move
        // took effect.
        if (slider->value() == lastValue) continue;
        lastValue = slider->value();
        ++steps;
        EXPECT_EQ(window.PreviewDraws(), draws + 1) << "at " << dx;
        // No events are processed between the move and this check, so the paint must have happened
        // inside the slider's handler. An update that is merely queued would leave the count
        // unchanged.
        EXPECT_GT(window.PreviewPaints(), paints) << "painted at once, at " << dx;
        EXPECT_EQ(window.STH()->text(), WinPicEdit_HSV::SignedText(lastValue));
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start + QPoint(40, 0), slider->mapToGlobal(start + QPoint(40, 0)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    EXPECT_GE(steps, 5);
    ASSERT_GT(lastValue, 0);

    // The preview holds the step's change; the canvas shows it centred on grey.
    const PicturePtr preview = window.AttachedPreviewPicture();
    ASSERT_TRUE(preview);
    // Channels stop at 255: a final value of 50 gives a red of 150, while one of 200 would give
    // 255 and not 300. Green and blue keep their 100.
    const int red = std::min(255, 100 + lastValue);
    EXPECT_EQ(At(preview, 10, 10), qRgb(red, 100, 100));
    const QImage shot = window.CanPreviewView()->grab().toImage();
    // The view is 200 x 190 and the picture 100 x 50, so centred it covers x 50 to 149 and y 70 to
    // 119. The point (100, 95) lies inside it, and (2, 2) lies on the grey around it.
    EXPECT_EQ(QColor(shot.pixel(100, 95)).rgb(), qRgb(red, 100, 100));
    EXPECT_EQ(QColor(shot.pixel(2, 2)).rgb(), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(window.ParmPreviewPic->Image().pixel(10, 10), qRgb(100, 100, 100)) << "the source stays";
}

// The preview in HSV equals the preview routine on a copy; a null picture leaves it empty.
TEST_F(WinPicEditHSVTest, ThePreviewIsTheSharedChange) {
    const PicturePtr source = Patterned(150, 100);
    WinPicEdit_HSV window;
    Open(window, source);
    window.SlH()->setValue(25);
    window.SlS()->setValue(150);
    const PicturePtr expected = PicEditServices::CopyPicture(source);
    // The sliders count in hundredths: 25 becomes a turn of 0.25, 150 a factor of 1.5 and the
    // untouched 100 a factor of 1.0. The routine alters the picture it is given, hence the copy.
    ASSERT_TRUE(PicEditServices::ChangeColorHSV(expected, 0.25f, 1.5f, 1.0f));
    EXPECT_TRUE(SamePicture(window.AttachedPreviewPicture(), expected));
    EXPECT_EQ(window.CanPreview()->Image(), window.AttachedPreviewPicture());
    // Fitting 150 x 100 into the 200 x 190 view would allow a scale of about 1.33, but small
    // pictures are not enlarged.
    EXPECT_DOUBLE_EQ(window.CanPreview()->Scale(), 1.0) << "never above 1";

    // A source larger than the view is fitted into it once; each step changes the fitted copy.
    const PicturePtr large = Patterned(1000, 500);
    WinPicEdit_HSV fitted;
    Open(fitted, large);
    fitted.SlV()->setValue(50);
    const PicturePtr shown = fitted.AttachedPreviewPicture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(QSize(shown->Width(), shown->Height()), QSize(200, 100));
    const PicturePtr reduced = PictureResizer::CreateMaxPixelResizer(200, 190, true)->Resize(large);
    // The picture is reduced first and changed afterwards, the order the window uses: 1000 x 500
    // becomes 200 x 100. Only V was moved here; 0.25 and 1.5 are the first window's answer, read
    // back from the store.
    ASSERT_TRUE(PicEditServices::ChangeColorHSV(reduced, 0.25f, 1.5f, 0.5f));
    EXPECT_TRUE(SamePicture(shown, reduced)) << "the stored turn and saturation come back with this opening";
    EXPECT_EQ(fitted.ParmPreviewPic, large) << "the source stays";

    WinPicEdit_HSV empty;
    Open(empty, nullptr);
    empty.SlS()->setValue(20);
    EXPECT_FALSE(empty.AttachedPreviewPicture());
    EXPECT_EQ(Value(Stored(), "S"), 20) << "the dialog still answers";
}

// A look by eye: build/screens/colour_dialog_hsv.png and colour_dialog_rgb.png. Under an X server
// (QT_QPA_PLATFORM=xcb in xvfb-run) the whole screen is taken with ImageMagick's import; elsewhere
// the window grabs itself.
void SaveScreen(QWidget& window, const char* name) {
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const QString path = QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(name);
    window.raise();
    window.activateWindow();
    // An ASSERT leaves only this function, not the test that called it, so a window that fails to
    // appear costs one picture and the test goes on to the next.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !QStandardPaths::findExecutable("import").isEmpty()) {
        // The capture runs in another process, which sees only what the X server has already
        // drawn. Syncing first makes sure the window's latest paint has reached the server.
        QApplication::sync();
        EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}), 0);
    } else {
        EXPECT_TRUE(window.grab().toImage().save(path));
    }
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(WinPicEditHSVTest, ScreenshotsOfBothTypes) {
    PicturePtr photo = Picture::New(200, 150);
    // Hue runs from left to right and saturation from 0.3 at the top to nearly 1 at the bottom,
    // with the value fixed at 0.95. A turn of the hue or a change of saturation is then easy to
    // see in the saved picture.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            photo->Image().setPixel(x, y, QColor::fromHsvF(x / 200.0f, 0.3f + 0.7f * y / 150.0f, 0.95f).rgb());
    WinPicEdit_HSV window;
    Open(window, photo);
    window.move(40, 40);
    window.SlH()->setValue(18);
    window.SlS()->setValue(140);
    SaveScreen(window, "colour_dialog_hsv.png");
    // The switch puts all three sliders at 0, so the second picture shows just the red and green
    // offsets set below it and nothing of the HSV change.
    window.PopupMenu1()->setCurrentIndex(1);
    window.SlH()->setValue(40);
    window.SlS()->setValue(-25);
    SaveScreen(window, "colour_dialog_rgb.png");
}

}  // namespace
