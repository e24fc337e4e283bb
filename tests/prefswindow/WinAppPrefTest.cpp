// The preferences window: its frame, page switching through the category list, building in
// either order of the Open steps (nothing written but the plain controls' re-stores), one window
// for two commands, "FileClose", and settings left as they were by an untouched window.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "commands/MenuDispatch.h"
#include "commands/PreferencesService.h"
#include "prefswindow/GradeList.h"
#include "prefswindow/PrefsHiddenControls.h"
#include "prefswindow/PrefsPicturePage.h"
#include "prefswindow/PrefsWindowServices.h"
#include "PrefsTestSupport.h"

namespace {

using WinAppPrefTest = PrefsSandbox;

// Settings away from every default, none outside a control's limits.
void SetUnusualSettings() {
    FolderViewerMng::SetShouldCreatePreviewResource(true);
    FolderViewerMng::SetShouldLoadPDF(false);
    FolderViewerMng::SetShouldLoadPreviewFromDataFork(false);
    FolderViewerMng::SetShouldSaveViewerStates(false);
    FolderViewerMng::SetOpeningAnimationType(2);
    FolderViewerMng::SetShouldUseSpringFolder(false);
    FolderViewerMng::SetShouldSkipViewNonImgThumb(true);
    TavraFolderMng::SetPICTResourcePreviewSize(700);
    TavraFolderMng::SetLoaderType(QStringLiteral("something else"));
    TavraFolderMng::SetLoadPreviewWithGCD(false);
    TavraFolderMng::SetLoadPreviewWithGCDMinSize(1000);
    TavraPickupMng::SetAutoSavingTerms(-4);
    TavraPickupMng::SetOldPickupRemovingMethod(9);
    TavraPickupMng::SetIsEnablePickupItemDragging(true);
    PVTPref::SetShouldEnableEdit(false);
    PVTPref::SetShouldEnableOverWriteExifPhoto(true);
    PVTPref::SetShouldHidePanelWhenTabCountIs1(true);
    PVTPref::SetShouldModifyExif(true);
    PVTPref::SetShouldUseMultiThread(true);
    PVTPref::SetShouldUseTab(false);
    PVTPref::SetTabSize(1);
    // 12 tabs and 5 undo steps sit inside the limits of 1 to 30 and 1 to 10, so a build that
    // stores them again leaves both values as they are.
    PVTPref::SetMaxTabCountPerWindow(12);
    PVTPref::SetMaxUndoCount(5);
    PVTPref::SetShouldUseDefaultOpenAsPicture(true);
    // The int64_t makes the whole product 64-bit: 6 GiB is 6442450944 bytes, which a 32-bit int
    // cannot hold.
    CPicMng::SetMaxMemSizeByte(int64_t{6} * 1024 * 1024 * 1024);
}

TEST_F(WinAppPrefTest, TheFrameShowsPageOneWithRowZeroChosen) {
    const auto window = Build();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("タヴラ環境設定"));
    EXPECT_EQ(window->size(), QSize(587, 444));
    // Equal smallest and largest sizes mean the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->PPConts()->count(), 4);
    EXPECT_EQ(window->PPConts()->currentIndex(), 0);
    GradeList* list = window->Canvas1();
    ASSERT_EQ(list->Count(), 4);
    const QStringList rows{QStringLiteral("一覧表示"), QStringLiteral("画像表示"), QStringLiteral("ピックアップ"), QStringLiteral("高度な設定")};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->TextAt(i), rows.at(i));
    EXPECT_EQ(list->ListIndex, 0);
    EXPECT_EQ(list->DefaultRowHeight, 36);
    EXPECT_EQ(list->TextSize, 16);
    // The controls out of sight lie beyond the window's area and stay hidden.
    for (QWidget* hidden : std::initializer_list<QWidget*>{window->Hidden()->CheckBox8(), window->Hidden()->Slider1(),
                                                           window->Hidden()->PushButton2(), window->Hidden()->CheckBox7()}) {
        EXPECT_TRUE(hidden->isHidden());
        // 587 is the window's width, so a control that starts there or further right has no part
        // inside it.
        EXPECT_GE(hidden->x(), 587);
    }
}

TEST_F(WinAppPrefTest, TheListSwitchesPagesAndAClickBelowTheRowsGoesBackToPageOne) {
    const auto window = Build();
    GradeList* list = window->Canvas1();
    struct Case {
        int y;
        int page;
    };
    // Rows are 36 high, so the row is y / 36: 40 gives 1, 110 gives 3, 75 gives 2 and 10 gives 0.
    // The four rows end at 144, so 145 and 300 hit none of them and fall back to row 0. 110 comes
    // twice to show that clicking the chosen row again keeps its page.
    for (const Case c : {Case{40, 1}, Case{110, 3}, Case{110, 3}, Case{75, 2}, Case{300, 0}, Case{145, 0}, Case{10, 0}}) {
        SCOPED_TRACE(c.y);
        list->Event_MouseDown(5, c.y);
        EXPECT_EQ(window->PPConts()->currentIndex(), c.page);
        EXPECT_EQ(list->ListIndex, c.page);
    }
    // The same row again raises nothing.
    QSignalSpy change(list, &GradeList::Change);
    // The last click, at y 10, left row 0 chosen, and the spy was made after it, so a signal
    // counted here could come only from this call.
    list->SelectAtIndex(0);
    EXPECT_EQ(change.count(), 0);
}

TEST_F(WinAppPrefTest, BuildingWritesNothingButThePlainControlsReStores) {
    for (const auto order : BothOrders()) {
        SCOPED_TRACE(static_cast<int>(order));
        ResetPrefsModules();
        SetUnusualSettings();
        verCheck->interval = 0;
        // Emptied after the settings are stored, so an entry found after the build was not left by
        // them or by the other order's round.
        verCheck->writes.clear();
        OpenPictureWindows(2);
        // Taken with the picture windows already open, so the comparisons below cover the build
        // alone.
        const PrefsSnapshot before = Snapshot();
        const int layoutsBefore = Layouts();
        const auto window = Build(order);
        // A plain control may store its value again, but these values are within the limits, so
        // the same value goes back and the snapshot stays equal.
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(verCheck->writes.empty());
        EXPECT_EQ(Layouts(), layoutsBefore);
        EXPECT_TRUE(messages.asked.empty());
        // Drops this round's picture windows, so the other order starts with its own two.
        windows.clear();
    }
}

TEST_F(WinAppPrefTest, PlainControlsBringStoredValuesInsideTheirLimitsAsTheWindowIsBuilt) {
    struct Case {
        int32_t maxTabs;
        int32_t undo;
        int32_t tabSize;
        int32_t maxTabsAfter;
        int32_t undoAfter;
        int32_t tabSizeAfter;
        // Total over the three open picture windows, so it is 0 or 3 in these cases.
        int layouts;
    };
    for (const auto order : BothOrders()) {
        // Tab counts are held to 1 to 30 and undo counts to 1 to 10: 45 becomes 30, -7 becomes 1,
        // 0 becomes 1 and 11 becomes 10. Tab sizes 0 and 1 stay, while both 2 and -1 turn into 1,
        // so -1 does not go to the nearer 0. The first and last cases correct values and lay out
        // each picture window once; the middle two change nothing and cause no layout.
        for (const Case c : {Case{45, 0, 2, 30, 1, 1, 3}, Case{20, 3, 1, 20, 3, 1, 0}, Case{1, 10, 0, 1, 10, 0, 0},
                             Case{-7, 11, -1, 1, 10, 1, 3}}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(order) << " " << c.maxTabs << " " << c.undo << " " << c.tabSize);
            ResetPrefsModules();
            // Cleared before three new ones are opened, so that windows of an earlier case do not
            // upset the division by three below.
            windows.clear();
            OpenPictureWindows(3);
            PVTPref::SetMaxTabCountPerWindow(c.maxTabs);
            PVTPref::SetMaxUndoCount(c.undo);
            PVTPref::SetTabSize(c.tabSize);
            const auto window = Build(order);
            EXPECT_EQ(PVTPref::MaxTabCountPerWindow(), c.maxTabsAfter);
            EXPECT_EQ(PVTPref::MaxUndoCount(), c.undoAfter);
            EXPECT_EQ(PVTPref::TabSize(), c.tabSizeAfter);
            EXPECT_EQ(Layouts(), c.layouts);
            // The total alone could hide one window laid out three times and two not at all, so
            // each window must have exactly its third.
            for (const auto& w : windows) EXPECT_EQ(w->layouts, c.layouts / 3);
        }
    }
}

TEST_F(WinAppPrefTest, TwoCommandsGiveOneWindowOnItsPageAndFileCloseEndsIt) {
    PreferencesService::Scoped installed(std::make_shared<PrefsWindowServices>());
    PreferencesService::Current()->ShowAppPref();
    // A QPointer turns null when its window is destroyed, which lets the test see the deletion and
    // not just the closing.
    QPointer<WinAppPref> first = WinAppPref::Existing();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Page 0 is left first, since a second command that rebuilt or reset the window would show up
    // as page 0 again.
    first->Canvas1()->SelectAtIndex(2);
    PreferencesService::Current()->ShowAppPref();
    EXPECT_EQ(WinAppPref::Existing(), first.data());
    EXPECT_EQ(first->PPConts()->currentIndex(), 2);
    EXPECT_EQ(first->Canvas1()->ListIndex, 2);
    int prefWindows = 0;
    // Counts through Qt's own list of top-level widgets, which would also reveal a second window
    // that Existing() does not report.
    for (QWidget* w : QApplication::topLevelWidgets()) prefWindows += qobject_cast<WinAppPref*>(w) != nullptr;
    EXPECT_EQ(prefWindows, 1);

    // Ctrl+W closes it and counts as not handled.
    EXPECT_FALSE(MenuDispatch::RunIn(first.data(), nullptr, QStringLiteral("FileClose")));
    // The closed window is deleted by a posted event. The test runs no event loop, so that event
    // must be delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_EQ(WinAppPref::Existing(), nullptr);

    // The next command builds a new one, on page 1, showing what was changed before.
    PVTPref::SetMaxUndoCount(6);
    WinAppPref* second = WinAppPref::ShowAppPref();
    EXPECT_EQ(second->PPConts()->currentIndex(), 0);
    EXPECT_EQ(second->PicturePage()->PagePict_Edit_MaxUndo()->text(), QStringLiteral("6"));
    // The window's own Ctrl+W key sends the same command.
    QAction* closeKey = nullptr;
    // The action is found by its shortcut, not by its position or text; the assertion below stops
    // the test before a null action could be triggered.
    for (QAction* action : second->actions())
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_W)) closeKey = action;
    ASSERT_NE(closeKey, nullptr);
    QPointer<WinAppPref> guard = second;
    closeKey->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(WinAppPrefTest, OpeningAndClosingWithoutATouchLeavesEverySettingAsItWas) {
    struct Case {
        const char* name;
        bool unusual;
    };
    for (const Case c : {Case{"defaults", false}, Case{"unusual", true}}) {
        SCOPED_TRACE(c.name);
        ResetPrefsModules();
        // With the defaults alone, a window that wrote default values back would go unnoticed; the
        // unusual round brings that to light.
        if (c.unusual) SetUnusualSettings();
        const PrefsSnapshot before = Snapshot();
        WinAppPref* window = WinAppPref::ShowAppPref();
        QPointer<WinAppPref> guard = window;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(guard);
        // Compared only after the window is destroyed, so a write made while closing or in a
        // destructor would be noticed too.
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(WinAppPrefTest, WithEditingOffTheUndoFieldAndMultiThreadBoxStayDisabledInEitherOrder) {
    struct Case {
        bool edit;
        bool enabled;
    };
    for (const auto order : BothOrders()) {
        for (const Case c : {Case{false, false}, Case{true, true}}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(order) << " edit " << c.edit);
            // Stored before the build, because the test is about the state the controls start in.
            // Each case sets it anew, so neither depends on the one before.
            PVTPref::SetShouldEnableEdit(c.edit);
            const auto window = Build(order);
            PrefsPicturePage* page = window->PicturePage();
            EXPECT_EQ(page->PagePict_Edit_MaxUndo()->isEnabled(), c.enabled);
            EXPECT_EQ(page->PagePict_Edit_MultiTask()->isEnabled(), c.enabled);
            // The boxes out of sight follow the same switch as the two on the picture page.
            EXPECT_EQ(window->Hidden()->PagePict_Edit_SavePhoto()->isEnabled(), c.enabled);
            EXPECT_EQ(window->Hidden()->PagePict_Edit_ModifExif()->isEnabled(), c.enabled);
            EXPECT_EQ(window->Hidden()->CheckBox8()->isChecked(), c.edit);
            // Ticking or clearing CheckBox8 during the build must leave the stored setting as it
            // was.
            EXPECT_EQ(PVTPref::ShouldEnableEdit(), c.edit);
        }
    }
}

}  // namespace
