// Page 2: the number fields through their limits, the tab controls following the tab box in
// either order of the Open steps, the tab size laying the picture windows out.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "prefswindow/PrefsPicturePage.h"
#include "PrefsTestSupport.h"

namespace {

using PrefsPicturePageTest = PrefsSandbox;

// The tab count is held between 1 and 30 and stored at each change, while the text stays as typed.
// Correcting the text would disturb typing: after clearing, a "1" put into the field would turn
// the keys 2 and 5 into "125".
TEST_F(PrefsPicturePageTest, TheTabFieldStoresItsLimitedNumberAtEveryChange) {
    const auto window = Build();
    QLineEdit* field = window->PicturePage()->PagePict_Tab_EFMaxTabCount();
    EXPECT_EQ(field->text(), QStringLiteral("20"));
    field->clear();
    EXPECT_EQ(PVTPref::MaxTabCountPerWindow(), 1);
    QTest::keyClick(field, Qt::Key_2);
    EXPECT_EQ(PVTPref::MaxTabCountPerWindow(), 2);
    QTest::keyClick(field, Qt::Key_5);
    EXPECT_EQ(PVTPref::MaxTabCountPerWindow(), 25);
    struct Case {
        const char* text;
        int32_t stored;
    };
    // Covers both ends: no number gives 1, "50" gives 30, and "99999999999", too large for
    // int32_t, must also end at 30 and not wrap to some other value. "2.9" is cut to 2.
    for (const Case c : {Case{"", 1}, Case{"50", 30}, Case{"2.9", 2}, Case{"abc", 1}, Case{"99999999999", 30}, Case{"30", 30}}) {
        SCOPED_TRACE(c.text);
        field->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(PVTPref::MaxTabCountPerWindow(), c.stored);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text));
    }
}

// The same kind of field with limits of 1 and 10: "0" rises to 1, "11" falls to 10, and a negative
// number beyond int32_t still ends at 1.
TEST_F(PrefsPicturePageTest, TheUndoFieldStoresOneToTen) {
    const auto window = Build();
    QLineEdit* field = window->PicturePage()->PagePict_Edit_MaxUndo();
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    struct Case {
        const char* text;
        int32_t stored;
    };
    for (const Case c : {Case{"0", 1}, Case{"11", 10}, Case{"letters", 1}, Case{"7", 7}, Case{"-99999999999", 1}}) {
        SCOPED_TRACE(c.text);
        field->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(PVTPref::MaxUndoCount(), c.stored);
    }
}

// The three tab controls are enabled exactly while the tab box is ticked. That must hold after
// opening in either order, so the result can't depend on whether the box is filled before or after
// the controls are enabled.
TEST_F(PrefsPicturePageTest, TabControlsFollowTheTabBoxWhateverTheOpenOrder) {
    for (const auto order : BothOrders()) {
        for (const bool tabs : {false, true}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(order) << " tabs " << tabs);
            PVTPref::SetShouldUseTab(tabs);
            const auto window = Build(order);
            PrefsPicturePage* page = window->PicturePage();
            EXPECT_EQ(page->CheckBox5()->isChecked(), tabs);
            for (QWidget* w : std::initializer_list<QWidget*>{page->PagePict_Tab_EFMaxTabCount(), page->PagePict_Tab_PopSize(),
                                                              page->PagePict_Tab_Hide()})
                EXPECT_EQ(w->isEnabled(), tabs);
            // Flipped from the stored state, so that the change is sent in both rounds: once
            // enabling the three controls, once disabling them.
            page->CheckBox5()->setChecked(!tabs);
            EXPECT_EQ(PVTPref::ShouldUseTab(), !tabs);
            for (QWidget* w : std::initializer_list<QWidget*>{page->PagePict_Tab_EFMaxTabCount(), page->PagePict_Tab_PopSize(),
                                                              page->PagePict_Tab_Hide()})
                EXPECT_EQ(w->isEnabled(), !tabs);
        }
    }
}

// The windows are registered before the preferences window is built. The popup's row number is the
// stored tab size, and a change lays each of them out once.
TEST_F(PrefsPicturePageTest, ANewTabSizeLaysEveryPictureWindowOutAndTheSameOneNothing) {
    OpenPictureWindows(4);
    const auto window = Build();
    QComboBox* popup = window->PicturePage()->PagePict_Tab_PopSize();
    struct Case {
        int row;
        int32_t size;
        int layoutsEach;
    };
    // A running total, as the windows keep counting through the loop: 1 after the first case,
    // still 1 after the repeated row, 2 after going back to row 0.
    int expected = 0;
    for (const Case c : {Case{1, 1, 1}, Case{1, 1, 0}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.row);
        popup->setCurrentIndex(c.row);
        expected += c.layoutsEach;
        EXPECT_EQ(PVTPref::TabSize(), c.size);
        for (const auto& w : windows) EXPECT_EQ(w->layouts, expected);
    }
    // Choosing the size already in effect lays nothing out.
    EXPECT_EQ(PrefsPicturePage::SetTabSizeAndLayOut(0), 0);
    // Returns the number of windows laid out, here all 4. The direct calls matter because the
    // popup sends nothing for an unchanged row; the call with 0 above shows that the function
    // compares sizes itself.
    EXPECT_EQ(PrefsPicturePage::SetTabSizeAndLayOut(1), 4);
}

// Each box has to start unticked for setChecked(true) to send a change. Should a start value
// become true, the checks for true would pass without the box having written anything.
TEST_F(PrefsPicturePageTest, CheckBoxesWriteTheirValue) {
    const auto window = Build();
    PrefsPicturePage* page = window->PicturePage();
    page->PagePict_Tab_Hide()->setChecked(true);
    EXPECT_TRUE(PVTPref::ShouldHidePanelWhenTabCountIs1());
    page->PagePict_Edit_MultiTask()->setChecked(true);
    EXPECT_TRUE(PVTPref::ShouldUseMultiThread());
    page->PagePict_Edit_MultiTask()->setChecked(false);
    EXPECT_FALSE(PVTPref::ShouldUseMultiThread());
}

}  // namespace
