// Page 3: the term of at least one day, typed key by key; the removal method; the dragging box;
// all three shown without a write.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "prefswindow/PrefsPickupPage.h"
#include "PrefsTestSupport.h"

namespace {

using PrefsPickupPageTest = PrefsSandbox;

// The term is stored at each change of the text and raised to 1 where it is lower or no number.
// The text itself is left as typed, so field and setting can differ until the user goes on.
TEST_F(PrefsPickupPageTest, TheDefaultsShowAndTheTermIsAtLeastOneDay) {
    const auto window = Build();
    PrefsPickupPage* page = window->PickupPage();
    EXPECT_EQ(page->PagePickup_SaveTerms()->text(), QStringLiteral("7"));
    EXPECT_EQ(page->PagePickup_RemovingMthod()->currentText(), QStringLiteral("確認後、消去"));
    EXPECT_FALSE(page->PagePickup_EnableDrag()->isChecked());
    struct Case {
        const char* text;
        int32_t stored;
    };
    // A fraction is cut, not rounded up: "2.5" stores 2. A number too large for int32_t ends at
    // 2147483647 instead of wrapping round.
    for (const Case c : {Case{"0", 1}, Case{"-3", 1}, Case{"letters", 1}, Case{"", 1}, Case{"14", 14},
                         Case{"99999999999", 2147483647}, Case{"2.5", 2}}) {
        SCOPED_TRACE(c.text);
        page->PagePickup_SaveTerms()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(TavraPickupMng::AutoSavingTerms(), c.stored);
        EXPECT_EQ(page->PagePickup_SaveTerms()->text(), QString::fromLatin1(c.text));
    }
    // Clearing stores 1 but must leave the field empty. If the minimum were put into the text,
    // typing 3 and 0 would give "130" instead of 30.
    page->PagePickup_SaveTerms()->clear();
    QTest::keyClick(page->PagePickup_SaveTerms(), Qt::Key_3);
    EXPECT_EQ(TavraPickupMng::AutoSavingTerms(), 3);
    // The second key turns "3" into "30"; the 3 stored in between shows that no Return or loss of
    // focus is needed.
    QTest::keyClick(page->PagePickup_SaveTerms(), Qt::Key_0);
    EXPECT_EQ(TavraPickupMng::AutoSavingTerms(), 30);
}

// The minimum applies to typing, not to opening: a stored 0 or -2 is shown and kept as it is.
TEST_F(PrefsPickupPageTest, TheMethodAndDraggingWriteOnChangeAndShowWithoutWriting) {
    struct Case {
        int32_t termStored;
        int32_t methodStored;
        bool dragStored;
        const char* termShown;
        int rowShown;
    };
    // Methods 5 and -1 lie outside the popup's rows and show row 0, while the stored number stays
    // until the user picks a row.
    for (const Case c : {Case{0, 2, true, "0", 2}, Case{30, 5, false, "30", 0}, Case{-2, -1, true, "-2", 0}}) {
        SCOPED_TRACE(c.methodStored);
        TavraPickupMng::SetAutoSavingTerms(c.termStored);
        TavraPickupMng::SetOldPickupRemovingMethod(c.methodStored);
        TavraPickupMng::SetIsEnablePickupItemDragging(c.dragStored);
        const auto window = Build();
        PrefsPickupPage* page = window->PickupPage();
        EXPECT_EQ(page->PagePickup_SaveTerms()->text(), QString::fromLatin1(c.termShown));
        EXPECT_EQ(page->PagePickup_RemovingMthod()->currentIndex(), c.rowShown);
        EXPECT_EQ(page->PagePickup_EnableDrag()->isChecked(), c.dragStored);
        // All three settings are read back after building, because filling a control by code sends
        // the same signals as a user's change.
        EXPECT_EQ(TavraPickupMng::AutoSavingTerms(), c.termStored);
        EXPECT_EQ(TavraPickupMng::OldPickupRemovingMethod(), c.methodStored);
        EXPECT_EQ(TavraPickupMng::IsEnablePickupItemDragging(), c.dragStored);
        // The popup opens on row 2 or 0 here, so row 3 is a real change in each round; after it,
        // row 1 is one as well.
        page->PagePickup_RemovingMthod()->setCurrentIndex(3);
        EXPECT_EQ(TavraPickupMng::OldPickupRemovingMethod(), 3);
        EXPECT_EQ(page->PagePickup_RemovingMthod()->currentText(), QStringLiteral("確認せずにゴミ箱へ移動"));
        page->PagePickup_RemovingMthod()->setCurrentIndex(1);
        EXPECT_EQ(TavraPickupMng::OldPickupRemovingMethod(), 1);
        page->PagePickup_EnableDrag()->setChecked(!c.dragStored);
        EXPECT_EQ(TavraPickupMng::IsEnablePickupItemDragging(), !c.dragStored);
    }
}

}  // namespace
