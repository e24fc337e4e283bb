// The viewer's window base: two-phase building, binding with its contents updater, the order of a
// state change, the frame written back from moves and resizes, closing, and menu enabling.
#include <QAction>
#include <QTest>

#include <memory>
#include <vector>

#include "framework/MenuItem.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewerContentsUpdater.h"
#include "ViewersTestSupport.h"
#include "support/QtWaits.h"
#include "support/ScopedReset.h"

namespace {

// Records the creation hooks and what the window looked like when its state event ran.
class HookedViewerWindow : public RecordingViewerWindow {
public:
    // The list is a member and already exists when this body runs, so the entry comes ahead of
    // those from the building hooks.
    HookedViewerWindow() { hooks.push_back(QStringLiteral("constructed")); }
    QStringList hooks;
    // Starts as the opposite of what the first state event should find, so an event that never ran
    // cannot pass for a hidden window.
    bool visibleAtEvent = true;
    // Holds -1 until an event has run, and also when the event finds no updater.
    int periodAtEvent = -1;
    int closeEvents = 0;

protected:
    // A base class constructor cannot reach overrides in a derived class, so these entries can
    // appear only if the hooks are called after construction, which is what the separate building
    // phase allows.
    void Layout() override { hooks << QStringLiteral("Layout"); }
    void CreateControls() override { hooks << QStringLiteral("CreateControls"); }
    void AddMenuHandlers() override { hooks << QStringLiteral("AddMenuHandlers"); }
    // The snapshot is taken before the base class handles the event, so it shows the window as the
    // event found it.
    void Event_ViewerStatusChanged(const ViewerWindowStatus& status) override {
        visibleAtEvent = isVisible();
        periodAtEvent = Updater() ? Updater()->Period() : -1;
        RecordingViewerWindow::Event_ViewerStatusChanged(status);
    }
    // Counts close events as they arrive and passes them on, so the window still closes in the
    // usual way.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Close) ++closeEvents;
        return RecordingViewerWindow::event(e);
    }
};

// Each viewer made during this object's life gets a hooked window; the factory found before is
// kept and moved back at the end.
class ScopedHookedWindows {
public:
    ScopedHookedWindows() {
        m_previous = ViewerWindowFactory::Install([] { return new HookedViewerWindow(); });
    }
    ~ScopedHookedWindows() { ViewerWindowFactory::Install(std::move(m_previous)); }
    // Gives null when the viewer has already let go of its window or has one of another kind. The
    // viewer itself must not be null.
    static HookedViewerWindow* Of(const ViewerInterfacePtr& viewer) {
        return dynamic_cast<HookedViewerWindow*>(viewer->ViewerWindow());
    }

private:
    ViewerWindowFactory::Factory m_previous;
};

class ViewerBaseWindowTest : public ::testing::Test {
protected:
    // The setting is shared by all viewers, so it is put back to false even when a test stops
    // early.
    ~ViewerBaseWindowTest() override { FolderViewerMng::SetShouldSkipViewNonImgThumb(false); }
    ViewerSandbox box;
    // Declared after the sandbox and therefore destroyed before it: the former window factory is
    // back before the sandbox goes.
    ScopedHookedWindows windows;
};

// Making the viewer is enough to build and bind its window, so every check here runs before a
// folder is opened.
TEST_F(ViewerBaseWindowTest, TheFactoryBuildsOnceWithTheHooksInOrderAndBindsAHiddenWindow) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    HookedViewerWindow* window = ScopedHookedWindows::Of(viewer);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->hooks, QStringList({QStringLiteral("constructed"), QStringLiteral("Layout"),
                                          QStringLiteral("CreateControls"), QStringLiteral("AddMenuHandlers")}));
    EXPECT_TRUE(window->IsBuilt());
    // Building again must do nothing; running the hooks twice would create the controls and menu
    // handlers a second time.
    window->Build();
    EXPECT_EQ(window->hooks.size(), 4) << "a second Build runs nothing";

    EXPECT_EQ(window->opened, 1);
    EXPECT_EQ(window->Viewer(), viewer);
    ASSERT_TRUE(window->Updater());
    // As a child object the updater is deleted together with the window, which the closing test
    // relies on.
    EXPECT_EQ(window->Updater()->parent(), window) << "the updater belongs to the window";
    EXPECT_GT(window->Updater()->Period(), 1) << "the first look comes later than a kick";
    EXPECT_FALSE(window->isVisible()) << "bound but never changed: hidden";
    EXPECT_FALSE(window->IsClosed()) << "hidden is not closed";
}

TEST_F(ViewerBaseWindowTest, BindingCopiesTheSkipSetting) {
    // The setting is read when the window is bound, so it is set before the viewer is made. Trying
    // both values makes sure that a fixed default cannot pass.
    for (const bool skip : {true, false}) {
        FolderViewerMng::SetShouldSkipViewNonImgThumb(skip);
        const ViewerInterfacePtr viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->ViewerWindow()->Updater());
        EXPECT_EQ(viewer->ViewerWindow()->Updater()->ShouldSkipNonImg, skip);
        viewer->Close();
    }
}

TEST_F(ViewerBaseWindowTest, AStateChangeRaisesTheEventThenShowsThenKicksTheUpdater) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    HookedViewerWindow* window = ScopedHookedWindows::Of(viewer);
    // Opening the first folder is the first state change; the values the hook stored during it are
    // compared below with the window's state afterwards.
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("a"), 3)));
    EXPECT_EQ(window->statusChanges, 1);
    EXPECT_FALSE(window->visibleAtEvent) << "the refresh runs before the window shows";
    EXPECT_NE(window->periodAtEvent, 1) << "the kick comes after the event";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Updater()->Period(), 1);

    // Any period other than 1 would do: the 1 found after the redraw can then come only from a new
    // kick.
    window->Updater()->SetPeriod(500);
    viewer->Redraw();
    EXPECT_TRUE(window->visibleAtEvent) << "later changes find it shown";
    EXPECT_EQ(window->Updater()->Period(), 1);

    // Forcing marks the next firing but leaves the period alone.
    window->Updater()->SetPeriod(500);
    // Cleared first, so that the true below can come only from the call being tested.
    window->Updater()->ForceUpdateNext = false;
    window->ForeceUpdateContents();
    EXPECT_TRUE(window->Updater()->ForceUpdateNext);
    EXPECT_EQ(window->Updater()->Period(), 500);
}

TEST_F(ViewerBaseWindowTest, ViewGeometryIsTheAnswerOrZeroAndTheEditorIsNone) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    RecordingViewerWindow* window = ScopedHookedWindows::Of(viewer);
    window->viewCount = {4, 2};
    window->viewRange = {5, 8};
    EXPECT_EQ(window->RequestViewCount().Width, 4);
    EXPECT_EQ(window->RequestViewCount().Height, 2);
    EXPECT_EQ(window->RequestViewRange().Start, 5);
    EXPECT_EQ(window->RequestViewRange().Length, 8);
    // The stored count and range keep their values; only the answer is refused, and the window
    // must then report zeros instead of the earlier 4 x 2.
    window->answers = false;
    EXPECT_EQ(window->RequestViewCount().Width, 0);
    EXPECT_EQ(window->RequestViewCount().Height, 0);
    EXPECT_EQ(window->RequestViewRange().Start, 0);
    EXPECT_EQ(window->RequestViewRange().Length, 0);

    // A window without a viewer and without overrides must give zeros too.
    ViewerBaseWindow bare;
    EXPECT_EQ(bare.RequestViewCount().Width, 0);
    EXPECT_EQ(bare.RequestViewRange().Length, 0);
}

TEST_F(ViewerBaseWindowTest, MovesWriteThePlaceAndResizesRefreshThenRedrawOnceEnded) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    RecordingViewerWindow* window = ScopedHookedWindows::Of(viewer);
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("a"), 3)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const ViewerWindowStatusPtr state = viewer->Status();
    // Showing a window can send late move and resize events; the counts below are taken after
    // them, so only the test's own changes are measured.
    QTest::qWait(200);  // whatever showing the window caused has settled
    const int changes = window->statusChanges, redraws = window->redraws;

    window->move(130, 90);
    // The move may be reported later by the window system, so this waits for the left edge; once
    // it has arrived, the top can be compared at once.
    QTRY_COMPARE(state->ContainerLeft, window->geometry().x());
    EXPECT_EQ(state->ContainerTop, window->geometry().y());
    EXPECT_EQ(window->statusChanges, changes) << "moving refreshes nothing";

    // A live resize: every step is written and refreshes the window; no panel redraw yet.
    const std::vector<QSize> steps = {{500, 400}, {520, 410}, {560, 430}};
    // Events are processed after every resize, so that each step is delivered on its own and not
    // merged with the next. The first step must give one more state change than before, the third
    // one three more.
    for (size_t i = 0; i < steps.size(); ++i) {
        window->resize(steps[i]);
        QCoreApplication::processEvents();
        EXPECT_EQ(state->ContainerWidth, window->width());
        EXPECT_EQ(state->ContainerHeight, window->height());
        EXPECT_EQ(window->statusChanges, changes + int(i) + 1);
    }
    // Has to be checked straight after the loop, before enough time passes for the resize to count
    // as ended.
    EXPECT_EQ(window->redraws, redraws) << "the panel redraws only once the resize ended";
    QTRY_COMPARE(window->redraws, redraws + 1);
    // Three steps gave three state changes, and the closing redraw adds one more, four in all.
    EXPECT_EQ(window->statusChanges, changes + int(steps.size()) + 1);
    EXPECT_EQ(state->ContainerWidth, 560);
    EXPECT_EQ(state->ContainerHeight, 430);
}

TEST_F(ViewerBaseWindowTest, FrameEventsWithoutAViewerAreIgnored) {
    // Never bound.
    ViewerBaseWindow unbound;
    unbound.resize(300, 200);
    unbound.show();
    unbound.move(40, 40);
    QCoreApplication::processEvents();
    EXPECT_FALSE(unbound.Viewer());

    // Closed: the viewer's state keeps the last frame.
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    // A guarded pointer, because closing may delete the window; it then turns null, and the resize
    // below is skipped.
    QPointer<ViewerBaseWindow> window = viewer->ViewerWindow();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("a"), 1)));
    const int width = viewer->Status()->ContainerWidth;
    window->close();
    if (window) window->resize(width + 50, 300);
    QCoreApplication::processEvents();
    // The late resize was 50 wider, so an unchanged width shows that a closed window no longer
    // writes into the state.
    EXPECT_EQ(viewer->Status()->ContainerWidth, width);
}

// Closes the first pair from the window and the second from the viewer; both ways must end in the
// same state with one close event.
TEST_F(ViewerBaseWindowTest, ClosingEitherSideClosesBothOnceAndLetsGo) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    // Stays open during the first half, which shows that closing one viewer takes only that one
    // off the manager's list.
    const ViewerInterfacePtr other = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("c"), 1)));
    QPointer<HookedViewerWindow> window = ScopedHookedWindows::Of(viewer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    // Watches the updater without owning it, so that its deletion can be seen after the window has
    // let go of it.
    QPointer<ViewerContentsUpdater> updater = window->Updater();

    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->closeEvents, 1) << "the viewer's nested close raises no second one";
    // These checks come before events are processed again, while the window object still exists to
    // be asked.
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(viewer->IsClosed());
    EXPECT_FALSE(viewer->ViewerWindow());
    EXPECT_FALSE(window->Viewer());
    EXPECT_FALSE(window->Updater());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0), other);
    QTRY_VERIFY(!window);  // deleted once closed
    // Valid only after the wait for the window, as the updater is deleted along with its parent.
    EXPECT_FALSE(updater);
    // Late calls may still reach a closed viewer: the redraw has to return without a window, and
    // showing has to answer false.
    viewer->Redraw(true);
    EXPECT_FALSE(viewer->Show());

    // From the viewer's side.
    QPointer<HookedViewerWindow> second = ScopedHookedWindows::Of(other);
    ASSERT_TRUE(other->Open(box.FolderOf(QStringLiteral("d"), 1)));
    EXPECT_TRUE(other->Close());
    // Still there right after the close, since deletion waits for the event loop; that is why its
    // counters can be read here.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->closeEvents, 1);
    EXPECT_TRUE(second->IsClosed());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
}

TEST_F(ViewerBaseWindowTest, EnablingMenusNeedsAViewer) {
    // Declared first and so destroyed last, after the viewer and the windows that use the menus.
    ScopedReset<&Menu::ResetForTesting> freshMenus;
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("e"), 2)));
    QAction* info = FileInfo();
    ASSERT_TRUE(info);

    // Puts the items back to their disabled start, so that an enabled item afterwards can come
    // only from the calls below.
    MenuEnabling::ResetItems(*Menu::Install());
    ViewerBaseWindow unbound;
    unbound.EnableMenuItems();
    EXPECT_FALSE(info->isEnabled()) << "without a viewer nothing is enabled";

    viewer->ViewerWindow()->EnableMenuItems();
    EXPECT_TRUE(info->isEnabled());
    EXPECT_TRUE(FileClose()->isEnabled());
    // Opening files needs a selection, while the other two items need only the open folder, so
    // this one must stay disabled.
    EXPECT_FALSE(FileOpen()->isEnabled()) << "nothing selected";
}

// Uses no fixture, so no hooked factory is installed and the viewer gets the window of the default
// one.
TEST(ViewerWindowFactoryTest, TheDefaultMakesABareBuiltWindow) {
    ViewerSandbox box;
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ViewerBaseWindow* window = viewer->ViewerWindow();
    ASSERT_TRUE(window);
    // The class name comes from Qt's run time type data, so it tells the actual window class and
    // not just the type of the pointer.
    EXPECT_STREQ(window->metaObject()->className(), "ViewerBaseWindow");
    EXPECT_TRUE(window->IsBuilt());
    EXPECT_EQ(window->Viewer(), viewer);
    EXPECT_EQ(window->MenuHandlers().Count(), 0) << "the bare window registers no handlers";
}

}  // namespace
