// The settings window: the transition lists and their restoring from "EffName", the labels of the
// sliders, the background pop-up, the music box, reset, cancel and OK.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include "controls/ColorWell.h"
#include "framework/Clock.h"
#include "settings/AppPref.h"
#include "slideshow/WinSlidePrefe.h"
#include "slideshow/SlidePrefetch.h"
#include "support/MessageRecorder.h"
#include "SlideshowTestSupport.h"

namespace {

class WinSlidePrefeTest : public SlideSandbox {
protected:
    void SetUp() override {
        SlideSandbox::SetUp();
        // SetPicker returns the picker it replaces, which is kept for TearDown.
        m_previousPicker = ColorWell::SetPicker([this](Color&, const QString&, QWidget*) {
            ++pickerOpened;
            return false;
        });
    }
    void TearDown() override {
        // The replaced picker holds a pointer to this fixture, so it has to be taken out before
        // the fixture is destroyed.
        ColorWell::SetPicker(m_previousPicker);
        SlideSandbox::TearDown();
    }
    // A window opened on the settings with the given values.
    WinSlidePrefe* Open(std::initializer_list<std::pair<const char*, Variant>> values = {}) {
        // The values are written to the settings before the window is built, because the window
        // reads them as it opens. Keys not named keep what the dictionary already holds.
        const DictionaryPtr d = SlideShowMng::SlideMng_GetSlidePrefDict();
        for (const auto& [key, value] : values) d->SetValue(QString::fromUtf8(key), value);
        // The test keeps no ownership: CloseShowWindows() finds the window among the top-level
        // widgets by its class name.
        return new WinSlidePrefe();
    }
    static QStringList Labels(QListWidget* list) {
        QStringList labels;
        for (int i = 0; i < list->count(); ++i) labels << list->item(i)->text();
        return labels;
    }

    ScopedFakeClock clock;
    MessageRecorder recorder;
    int pickerOpened = 0;

private:
    ColorWell::Picker m_previousPicker;
};

}  // namespace

// Walks the three lists as a user would: a row chosen in the first fills the second, and a row
// there fills the third, so each must be chosen before the next is counted.
TEST_F(WinSlidePrefeTest, TheListsOfferTheCatalogueInItsNestedOrder) {
    WinSlidePrefe* w = Open();
    EXPECT_EQ(Labels(w->ListEff(1)), (QStringList{"(なし)", "ランダム", "Wipe:", "Iris:", "Radial:", "Matrix:", "フェード"}));
    // Groups under rows 2 to 5 of the first list. Each second list has one row more, "Random" at
    // the top: row 2 gives 1 + 9 = 10.
    const int groups[] = {9, 8, 7, 8};
    int variants = 0;
    for (int family = 2; family <= 5; ++family) {
        w->ListEff(1)->setCurrentRow(family);
        ASSERT_EQ(w->ListEff(2)->count(), 1 + groups[family - 2]);
        EXPECT_EQ(w->ListEff(2)->item(0)->text(), QStringLiteral("ランダム"));
        // Starts at 1 to pass over the "Random" row, which has no variants of its own.
        for (int g = 1; g < w->ListEff(2)->count(); ++g) {
            w->ListEff(2)->setCurrentRow(g);
            variants += w->ListEff(3)->count();
            if (family == 2 && g == 8) {
                EXPECT_EQ(w->ListEff(2)->item(g)->text(), QStringLiteral("Ｖ字:"));
            }
            if (family == 4 && g == 4) {
                EXPECT_EQ(w->ListEff(2)->item(g)->text(), QStringLiteral("Vオープン:"));
            }
        }
    }
    EXPECT_EQ(variants, 133);
}

// "EffName" holds the rows of the three lists, with -1 for no row chosen: "3/2/3" is row 3, group
// 2, variant 3 and gives effect 125. "None" and the overall "Random" have no single effect to show
// and so no preview.
TEST_F(WinSlidePrefeTest, EffNameRestoresTheChoice) {
    struct Case {
        const char* effName;
        int32_t effNum;
        bool preview;
        int rows[3];
    };
    for (const Case& c : {Case{"6/-1/-1", 1000, true, {6, -1, -1}}, Case{"2/1/0", 1, true, {2, 1, 0}},
                          Case{"0/-1/-1", 0, false, {0, -1, -1}}, Case{"1/-1/-1", 409, false, {1, -1, -1}},
                          Case{"3/2/3", 125, true, {3, 2, 3}}}) {
        WinSlidePrefe* w = Open({{"EffName", c.effName}});
        EXPECT_EQ(w->EffNum, c.effNum) << c.effName;
        EXPECT_EQ(w->EffMaker() != nullptr, c.preview) << c.effName;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w->ListEff(i + 1)->currentRow(), c.rows[i]) << c.effName << " list " << i + 1;
        CloseShowWindows();
    }
    // Only the group row is compared: "3/3/1", then "Wipe:" and its third group gives variant 1.
    WinSlidePrefe* w = Open({{"EffName", "3/3/1"}});
    // Choosing a family puts the second list on "Random" (effect 501 here) before any group is
    // picked.
    w->ListEff(1)->setCurrentRow(2);
    EXPECT_EQ(w->EffNum, 501);
    EXPECT_EQ(w->ListEff(2)->currentRow(), 0);
    w->ListEff(2)->setCurrentRow(3);
    // The variant row 1 remembered from "3/3/1" is used again because the group row is 3 in both,
    // although the family differs.
    EXPECT_EQ(w->EffNum, 22);
    // Another family first: its "ランダム" row with no preview drawn.
    CloseShowWindows();
    w = Open({{"EffName", "6/-1/-1"}});
    SlideEffectMaker* before = w->EffMaker();
    w->ListEff(1)->setCurrentRow(2);
    EXPECT_EQ(w->EffNum, 501);
    EXPECT_EQ(w->ListEff(3)->count(), 0);
    // The same pointer as before means that no new preview was made.
    EXPECT_EQ(w->EffMaker(), before);
}

// The sliders hold milliseconds and the labels show seconds without trailing zeros. The transition
// length is also kept in sixtieths of a second, so 3050 ms become 3.05 x 60 = 183.
TEST_F(WinSlidePrefeTest, TheLabelsShowTheSliders) {
    WinSlidePrefe* w = Open();
    struct Case {
        int value;
        const char* text;
    };
    for (const Case& c : {Case{100, "0.1秒"}, Case{4321, "4.321秒"}, Case{13000, "13秒"}, Case{4500, "4.5秒"}}) {
        w->Slider1()->setValue(c.value);
        EXPECT_EQ(w->STSec()->text(), QString::fromUtf8(c.text));
    }
    w->SlEffLen()->setValue(3050);
    EXPECT_EQ(w->STEffLen()->text(), QStringLiteral("3秒"));
    EXPECT_EQ(w->PreEffLen, 183);
    // A dragged length waits in PreEffLen. Letting the button go does not take it over; leaving
    // the slider does, and sets PreEffLen back to 0.
    const double before = w->EffLen;
    w->SlEffLen_MouseUp();
    EXPECT_EQ(w->EffLen, before);
    w->SlEffLen_MouseExit();
    EXPECT_EQ(w->EffLen, 183);
    EXPECT_EQ(w->PreEffLen, 0);
    CloseShowWindows();
    w = Open({{"EffLen", 0.1}, {"Interval", 2.5}});
    EXPECT_EQ(w->SlEffLen()->value(), 100);
    // 0.1 seconds are 100 on the slider and 0.1 x 60 = 6 ticks.
    EXPECT_EQ(w->EffLen, 6);
    EXPECT_EQ(w->Slider1()->value(), 2500);
    EXPECT_EQ(w->STSec()->text(), QStringLiteral("2.5秒"));
}

// The rows are chosen one after another on the same window, so a case can depend on the one before
// it, and the picker count adds up.
TEST_F(WinSlidePrefeTest, TheBackgroundPopUpSetsTheWellColour) {
    WinSlidePrefe* w = Open();
    QComboBox* pop = w->PopColor();
    ASSERT_EQ(pop->count(), 33);
    for (int sep : {4, 9, 15, 21, 27}) EXPECT_TRUE(pop->itemText(sep).isEmpty()) << sep;
    EXPECT_EQ(pop->itemData(28).toString(), QStringLiteral("Green/Rnd"));
    struct Case {
        int row;
        Color colour;
        bool enabled;
        int pickers;
    };
    for (const Case& c : {Case{1, RGB(255, 255, 255), false, 0}, Case{2, RGB(128, 128, 128), false, 0},
                          Case{3, RGB(128, 128, 128), true, 1}, Case{11, RGB(128, 128, 128), false, 1},
                          Case{0, RGB(0, 0, 0), false, 1}}) {
        pop->setCurrentIndex(c.row);
        EXPECT_EQ(w->CWBackColor()->SelColor, c.colour) << c.row;
        EXPECT_EQ(w->CWBackColor()->isEnabled(), c.enabled) << c.row;
        EXPECT_EQ(pickerOpened, c.pickers) << c.row;
    }
    CloseShowWindows();
    w = Open({{"BackColorIndex", int32_t(3)}});
    // Opening a window whose saved row is 3 enables the well without calling the picker: the count
    // is still 1.
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_TRUE(w->CWBackColor()->isEnabled());
}

// The kind of file is not checked when it is dropped. The label shows the name alone, BGMF keeps
// the whole path, and the music box stays as it was.
TEST_F(WinSlidePrefeTest, ADroppedTextFileBecomesTheMusicFile) {
    WinSlidePrefe* w = Open();
    const FolderItem text = MakeFile("files/notes.txt");
    const bool musicOn = w->CB3()->isChecked();
    w->CanBGMBox_DropObject(text);
    EXPECT_EQ(w->STBGMName()->text(), QStringLiteral("♪ notes.txt"));
    EXPECT_EQ(w->BGMF, text.NativePath());
    EXPECT_EQ(w->CB3()->isChecked(), musicOn);
}

// Reset writes the defaults at once, so a later cancel drops only what was changed after it:
// "Loop" is ticked again here and must still be stored as false.
TEST_F(WinSlidePrefeTest, ResetThenCancelKeepsTheDefaultsAndOkOnDefaultsStoresThem) {
    WinSlidePrefe* w = Open({{"Loop", true}, {"EffName", "2/1/0"}, {"EffID", int32_t(1)}});
    EXPECT_TRUE(w->CB2()->isChecked());
    w->PushButton2_Action();
    EXPECT_FALSE(w->CB2()->isChecked());
    EXPECT_EQ(w->ListEff(1)->currentRow(), 6);
    EXPECT_EQ(w->EffNum, 1000);
    EXPECT_EQ(w->SlEffLen()->value(), 2000);
    w->CB2()->setChecked(true);
    w->PushButton3_Action();
    // Reads the application preferences themselves, to see what was really stored.
    const DictionaryPtr stored = AppPref::AppPref_GetDict(QStringLiteral("Class:SlideShowMng:PrefDict"));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->Value(QStringLiteral("Loop")).BooleanValue());
    EXPECT_EQ(stored->Value(QStringLiteral("EffID")).Int32Value(), 1000);
    CloseShowWindows();

    w = Open();
    w->PushButton1_Action();
    const DictionaryPtr saved = AppPref::AppPref_GetDict(QStringLiteral("Class:SlideShowMng:PrefDict"));
    const DictionaryPtr defaults = SlideShowMng::DefaultPref();
    EXPECT_EQ(saved->Value(QStringLiteral("EffName")).StringValue(), QStringLiteral("6/-1/-1"));
    // Goes by the keys of the defaults and compares the type before the value, so a number that
    // came back as another type is noticed.
    for (int32_t i = 0; i < defaults->Count(); ++i) {
        const Variant key = defaults->Key(i);
        const Variant want = defaults->Value(key), got = saved->Value(key);
        EXPECT_EQ(got.VarType(), want.VarType()) << key.StringValue().toStdString();
        if (want.VarType() == Variant::TypeColor) EXPECT_EQ(got.ColorValue(), want.ColorValue());
        else EXPECT_TRUE(got.Equals(want)) << key.StringValue().toStdString();
    }
}

// The full-screen box and the "InWindow" key are opposites: unticked is stored as true. The
// slider's 4500 ms are stored as 4.5 seconds.
TEST_F(WinSlidePrefeTest, TheControlsAreSavedAsTheirKeys) {
    WinSlidePrefe* w = Open();
    w->RB(0)->setChecked(true);
    w->Slider1()->setValue(4500);
    w->CBFullScreen()->setChecked(false);
    w->ListEff(1)->setCurrentRow(0);
    w->PushButton1_Action();
    const DictionaryPtr d = SlideShowMng::SlideMng_GetSlidePrefDict();
    EXPECT_EQ(d->Value(QStringLiteral("NextPic")).StringValue(), QStringLiteral("Manual"));
    EXPECT_DOUBLE_EQ(d->Value(QStringLiteral("Interval")).DoubleValue(), 4.5);
    EXPECT_TRUE(d->Value(QStringLiteral("InWindow")).BooleanValue());
    EXPECT_EQ(d->Value(QStringLiteral("EffID")).Int32Value(), 0);
    EXPECT_EQ(d->Value(QStringLiteral("EffName")).StringValue(), QStringLiteral("0/-1/-1"));
}

// Replacing the preview must stop the old effect, or two would draw into the same window. The old
// maker is read after the replacement, so ShowPreview() must not delete it at once.
TEST_F(WinSlidePrefeTest, ANewPreviewStopsThePreviousDriver) {
    WinSlidePrefe* w = Open();
    SlideEffectMaker* first = w->EffMaker();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->HoldsSequence());
    w->ShowPreview();
    EXPECT_FALSE(first->HoldsSequence());
    EXPECT_EQ(first->Mode(), 0);
    EXPECT_NE(w->EffMaker(), first);
}
