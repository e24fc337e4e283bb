// A folder window's state across runs: three tabs (one in single view at icon size 200), the side
// bar at 180, the tool bar off, the window moved and resized; saved by SaveFolderViewerMng into
// the preference file of a temporary settings folder, read back by a fresh InitFolderViewerMng
// into new folder windows, and found equal, frame included.
#include "folderwindow/WinTabFolderView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "model/TavraFolder.h"
#include "settings/AppPref.h"
#include "style/FolderViewerToolBar.h"
#include "viewers/ViewersTestSupport.h"

namespace {

// Holds plain copies, not pointers into the viewer, so a snapshot stays usable after the window it
// came from is closed and its state released.
struct SavedTab {
    QString path;
    bool single = false;
    int32_t iconSize = 0;
};

struct SavedWindow {
    std::vector<SavedTab> tabs;
    int32_t current = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t sidebarWidth = 0;
    bool toolbarVisible = true;
    QRect geometry;
};

// Reads the stack table for the tabs and the window status for the frame and bars. Both sides of
// the comparison go through here, so a field left out of this function is never compared.
SavedWindow SavedStateOf(const ViewerInterfacePtr& viewer) {
    SavedWindow out;
    const ViewerWindowStatusPtr status = viewer->Status();
    const ViewerStatusTablePtr table = status->StatusTable();
    for (int32_t i = 0; i < table->StackCount(); ++i) {
        const ViewerStatusPtr page = table->GetAt(i)->CrStatus();
        // A page without a folder is recorded with an empty path instead of being skipped, which
        // keeps tab positions aligned with the table's indexes.
        out.tabs.push_back({page->Folder ? page->Folder->GetFolderItem().NativePath() : QString(), page->SingleView,
                            page->IconSize});
    }
    out.current = table->CrIndex();
    out.left = status->ContainerLeft;
    out.top = status->ContainerTop;
    out.width = status->ContainerWidth;
    out.height = status->ContainerHeight;
    out.sidebarWidth = status->SidebarWidth;
    out.toolbarVisible = status->ToolbarVisible;
    // The widget's own rectangle is taken besides the state's numbers, so a state that comes back
    // right but is not applied to the window still shows. Without a window it stays a null
    // rectangle.
    if (QWidget* window = viewer->ViewerWindow()) out.geometry = window->geometry();
    return out;
}

void ExpectSame(const SavedWindow& a, const SavedWindow& b) {
    // The fatal check keeps the loop from indexing past the shorter list. It leaves only this
    // function; the calling test carries on.
    ASSERT_EQ(a.tabs.size(), b.tabs.size());
    for (size_t i = 0; i < a.tabs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.tabs[i].path, b.tabs[i].path);
        EXPECT_EQ(a.tabs[i].single, b.tabs[i].single);
        EXPECT_EQ(a.tabs[i].iconSize, b.tabs[i].iconSize);
    }
    EXPECT_EQ(a.current, b.current);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.sidebarWidth, b.sidebarWidth);
    EXPECT_EQ(a.toolbarVisible, b.toolbarVisible);
    EXPECT_EQ(a.geometry, b.geometry);
}

class WinTabFolderViewSavedStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = ViewerWindowFactory::Install([]() -> ViewerBaseWindow* { return new WinTabFolderView(); });
        // The flag must be read before the next line overwrites it, since TearDown puts this value
        // back.
        m_saveStates = FolderViewerMng::ShouldSaveViewerStates();
        FolderViewerMng::SetShouldSaveViewerStates(true);
    }
    void TearDown() override {
        // Windows are closed while the test's factory and flag are still in place; the
        // process-wide settings go back only after the manager has ended.
        ViewerSandbox::CloseAll();
        FolderViewerMng::TerminateFolderViewerMng();
        FolderViewerMng::SetShouldSaveViewerStates(m_saveStates);
        ViewerWindowFactory::Install(std::move(m_previous));
        // Widgets released with deleteLater wait for an event loop, so their deletion is delivered
        // here by hand and none lingers into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // As a fixture member it is built before SetUp and destroyed after TearDown, so it outlasts
    // the windows opened on its folders.
    ViewerXdgSandbox box;

private:
    ViewerWindowFactory::Factory m_previous;
    bool m_saveStates = false;
};

TEST_F(WinTabFolderViewSavedStateTest, ThreeTabsAndTheFrameComeBackEqual) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    viewer->Open(box.FolderOf(QStringLiteral("a"), 3));
    viewer->OpenTab(box.FolderOf(QStringLiteral("b"), 4));
    viewer->OpenTab(box.FolderOf(QStringLiteral("c"), 5));
    const ViewerWindowStatusPtr status = viewer->Status();
    // Index 1 is the tab on folder "b", the middle of three, so a mix-up in tab order would show
    // in the comparison too.
    const ViewerStatusPtr single = status->StatusTable()->GetAt(1)->CrStatus();
    single->SingleView = true;
    single->IconSize = 200;
    status->SidebarWidth = 180;
    status->ToolbarVisible = false;
    viewer->Redraw(true);

    QWidget* window = viewer->ViewerWindow();
    ASSERT_NE(window, nullptr);
    window->setGeometry(QRect(60, 70, 700, 520));
    QCoreApplication::processEvents();
    ASSERT_EQ(status->ContainerWidth, 700) << "the resize reaches the state";
    // The state's frame is the designed area, below the window's menu bar.
    ASSERT_EQ(status->ContainerHeight, 520 - static_cast<ViewerBaseWindow*>(window)->MenuBarInset());
    // Taken by value before the close below, because the viewer's state is not read again
    // afterwards.
    const SavedWindow before = SavedStateOf(viewer);
    ASSERT_EQ(before.tabs.size(), 3u);

    // Saving has to come before CloseAll, while the viewer and its tabs still exist to be written.
    FolderViewerMng::SaveFolderViewerMng();
    AppPref::SaveAppPref();
    ViewerSandbox::CloseAll();
    FolderViewerMng::TerminateFolderViewerMng();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new run: the store read from its file again.
    AppPref::ReleaseAppPref();
    AppPref::InitAppPref();
    FolderViewerMng::InitFolderViewerMng();
    QCoreApplication::processEvents();
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    const ViewerInterfacePtr restored = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    // The factory installed in SetUp is still active and builds this window too; the check also
    // justifies the static_cast further down.
    ASSERT_NE(dynamic_cast<WinTabFolderView*>(restored->ViewerWindow()), nullptr);
    ExpectSame(before, SavedStateOf(restored));
    EXPECT_FALSE(static_cast<WinTabFolderView*>(restored->ViewerWindow())->MToolbar()->isVisible());
}

// A frame saved on a screen that is gone (off every screen now) opens at the primary screen's
// corner (where the window system may nudge it by its frame), its size kept; a frame on a screen
// opens where it was.
TEST_F(WinTabFolderViewSavedStateTest, AFrameOffEveryScreenOpensOnThePrimaryOne) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // With an area of 1920 by 1080 at 0,0, right() is 1919 and bottom() 1079, so the first case is
    // saved at 6919,5079 and expected at 0,0.
    const QRect area = primary->availableGeometry();
    struct Case {
        const char* name;
        QPoint saved;
        QPoint expected;
    };
    const Case cases[] = {
        {"off every screen", QPoint(area.right() + 5000, area.bottom() + 4000), area.topLeft()},
        {"on the screen", area.topLeft() + QPoint(40, 90), area.topLeft() + QPoint(40, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerInterfacePtr viewer = ViewerInterface::New();
        viewer->Open(box.FolderOf(QStringLiteral("a"), 2));
        QWidget* window = viewer->ViewerWindow();
        ASSERT_NE(window, nullptr);
        const int inset = static_cast<ViewerBaseWindow*>(window)->MenuBarInset();
        const ViewerWindowStatusPtr status = viewer->Status();
        status->ContainerLeft = c.saved.x();
        // The state's top lies below the menu bar while the expected point is the widget's top.
        // With an inset of 22, a wanted top of 90 is stored as 112; the height check below adds
        // the inset for the same reason.
        status->ContainerTop = c.saved.y() + inset;
        status->ContainerWidth = 520;
        status->ContainerHeight = 400;
        viewer->Redraw(true);
        QCoreApplication::processEvents();
        const QPoint placed = window->geometry().topLeft();
        // The tolerance is the sum of both offsets: 3 across and 5 down passes, 5 across and 4
        // down does not.
        EXPECT_LE((placed - c.expected).manhattanLength(), 8) << placed.x() << "," << placed.y();
        EXPECT_TRUE(area.contains(placed));
        EXPECT_EQ(window->size(), QSize(520, 400 + inset));
        // Each case closes its window, so the next one starts with none open.
        ViewerSandbox::CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
