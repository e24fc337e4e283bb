// The tab strip's helpers: the tab animator on the fake clock, the mouse watcher's single report,
// and RedrawContents reaching the window on the main thread from a worker.
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "PVTPanelTestSupport.h"
#include "framework/InputState.h"
#include "support/QtWaits.h"

namespace {

class PVTPanelTimersTest : public PVTPanelTestBase {
protected:
    // An animator whose tick the test drives, with its own tabs out of any strip.
    struct Slide {
        PVTPanelTabAnimator animator;
        std::vector<PVTItemPtr> items;
    };
    static std::vector<PVTItemPtr> ItemsAt(const std::vector<int32_t>& lefts) {
        std::vector<PVTItemPtr> items;
        for (int32_t left : lefts) {
            items.push_back(NewItem());
            items.back()->Left = left;
        }
        return items;
    }
    static std::vector<int32_t> LeftsOf(const std::vector<PVTItemPtr>& items) {
        std::vector<int32_t> lefts;
        for (const PVTItemPtr& item : items) lefts.push_back(item->Left);
        return lefts;
    }
};

TEST_F(PVTPanelTimersTest, ASlideRunsLinearlyFromItsFirstTickToItsTargets) {
    StripUnderTest s;
    AddTabs(*s.panel, 1);  // something to draw
    PVTPanelTabAnimator animator;
    const auto items = ItemsAt({-150, 300});
    animator.Set(items, {5, 0, 999});  // an extra left is not used
    animator.Run(0.3, s.panel.get());
    EXPECT_TRUE(animator.IsRunning());

    clock.Advance(50'000);  // time before the first tick does not count
    animator.Event_Action();
    EXPECT_EQ(LeftsOf(items), (std::vector<int32_t>{-150, 300}));
    EXPECT_TRUE(s.panel->TabImg());  // each tick draws the strip

    clock.Advance(150'000);  // half way
    animator.Event_Action();
    EXPECT_EQ(LeftsOf(items), (std::vector<int32_t>{int32_t(0.5 * 5 + 0.5 * -150), 150}));
    EXPECT_TRUE(animator.IsRunning());

    clock.Advance(149'999);
    animator.Event_Action();
    EXPECT_TRUE(animator.IsRunning());
    EXPECT_NE(LeftsOf(items), (std::vector<int32_t>{5, 0}));

    clock.Advance(1);
    animator.Event_Action();
    EXPECT_EQ(LeftsOf(items), (std::vector<int32_t>{5, 0}));
    EXPECT_FALSE(animator.IsRunning());
}

TEST_F(PVTPanelTimersTest, ANewSlideContinuesFromWhereTheTabsAre) {
    StripUnderTest s;
    PVTPanelTabAnimator animator;
    const auto items = ItemsAt({0});
    animator.Set(items, {300});
    animator.Run(0.3, s.panel.get());
    animator.Event_Action();
    clock.Advance(150'000);
    animator.Event_Action();
    EXPECT_EQ(items[0]->Left, 150);

    animator.Set(items, {0});
    animator.Run(0.3, s.panel.get());
    clock.Advance(30'000);
    animator.Event_Action();  // the new slide's first tick: still at 150
    EXPECT_EQ(items[0]->Left, 150);
    clock.Advance(150'000);
    animator.Event_Action();
    EXPECT_EQ(items[0]->Left, 75);
    clock.Advance(150'000);
    animator.Event_Action();
    EXPECT_EQ(items[0]->Left, 0);
    EXPECT_FALSE(animator.IsRunning());
}

TEST_F(PVTPanelTimersTest, GuardedSlides) {
    struct Case {
        const char* name;
        double seconds;
        std::vector<int32_t> starts;
        std::vector<int32_t> targets;
        std::vector<int32_t> afterFirstTick;
    };
    const std::vector<Case> cases = {
        // No length: the targets at once.
        {"zero length", 0.0, {10, 20}, {100, 200}, {100, 200}},
        {"negative length", -1.0, {10}, {100}, {100}},
        // A tab without a target keeps its left.
        {"missing lefts", 0.0, {10, 20, 30}, {100}, {100, 20, 30}},
        {"no tabs", 0.3, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripUnderTest s;
        PVTPanelTabAnimator animator;
        const auto items = ItemsAt(c.starts);
        animator.Set(items, c.targets);
        animator.Run(c.seconds, s.panel.get());
        animator.Event_Action();
        EXPECT_EQ(LeftsOf(items), c.afterFirstTick);
        EXPECT_EQ(animator.IsRunning(), c.seconds > 0);
    }
}

TEST_F(PVTPanelTimersTest, TabsThatLeaveOrEndDuringASlideAndAClosedStrip) {
    StripUnderTest s;
    auto items = AddTabs(*s.panel, 3);
    s.panel->TabAnimator()->Event_Action();  // first tick: the slide from -150 begins
    s.changed.clear();
    // Tab 1 leaves the strip (still alive): its left is still written; tab 2 ends altogether.
    PVTDB::PVTDB_RemoveItem(items[1]);
    items[1]->ReleaseFromPanel(s.panel.get());
    std::weak_ptr<PVTItem> gone = items[2];
    PVTDB::PVTDB_RemoveItem(items[2]);
    items[2]->ReleaseFromPanel(s.panel.get());
    items.pop_back();
    EXPECT_TRUE(gone.expired());
    clock.Advance(300'000);
    s.panel->TabAnimator()->Event_Action();
    EXPECT_EQ(items[0]->Left, 5);
    EXPECT_EQ(items[1]->Left, 155);
    EXPECT_FALSE(s.panel->TabAnimator()->IsRunning());

    // A strip that closes in the middle of a slide gets no more drawing.
    s.panel->ArrangeTabs();
    s.panel->Event_Close();
    EXPECT_FALSE(s.panel->TabAnimator()->IsRunning());
    PVTPanelTabAnimator other;
    other.Set({}, {});
    other.Run(0.3, s.panel.get());
    other.Event_Action();
    EXPECT_FALSE(other.IsRunning());
    EXPECT_FALSE(s.panel->TabImg());
}

TEST_F(PVTPanelTimersTest, TheWatcherReportsOnceInStripCoordinates) {
    StripUnderTest s;
    const auto items = AddTabs(*s.panel, 3);
    s.panel->SelectAtIndex(0);
    Settle(*s.panel);  // 5, 155, 305
    s.panel->move(40, 70);
    PVTPanelMouseEventWatcher& watcher = *s.panel->MouseWatcher();
    const QPoint origin = s.panel->mapToGlobal(QPoint(0, 0));

    // A click: reported at the press point, not where the button came up.
    s.changed.clear();
    watcher.Start(s.panel.get(), origin.x() + 200, origin.y() + 10);
    watcher.PointerMoved(origin.x() + 202, origin.y() + 8);
    watcher.PointerMoved(origin.x() + 198, origin.y() + 12);
    EXPECT_TRUE(watcher.IsWatching());
    watcher.ButtonReleased();
    EXPECT_FALSE(watcher.IsWatching());
    EXPECT_EQ(s.panel->SelectionIndex(), 1);
    ASSERT_EQ(s.changed.size(), 1u);
    EXPECT_EQ(s.changed[0], items[1]);
    watcher.ButtonReleased();  // nothing more
    EXPECT_EQ(s.changed.size(), 1u);

    // The window moved after the press: the report uses where the strip is now (x 200 on the
    // screen is x 50 of the strip moved 150 to the right).
    watcher.Start(s.panel.get(), origin.x() + 200, origin.y() + 10);
    s.panel->move(40 + 150, 70);
    watcher.ButtonReleased();
    EXPECT_EQ(s.panel->SelectionIndex(), 0);
    s.panel->move(40, 70);

    // The press point read from the pointer state.
    {
        ScopedFakeInputState input;
        input.SetPointerPosition(origin + QPoint(350, 10));
        watcher.Start(s.panel.get());
        watcher.ButtonReleased();
        EXPECT_EQ(s.panel->SelectionIndex(), 2);
    }

    // A strip that went away gets no report; the watcher stops.
    auto gone = std::make_unique<TestPanel>();
    watcher.Start(gone.get(), 0, 0);
    gone.reset();
    watcher.PointerMoved(100, 100);
    EXPECT_FALSE(watcher.IsWatching());
}

TEST_F(PVTPanelTimersTest, RedrawContentsReachesUpdatedOnTheMainThreadQueued) {
    StripUnderTest s;
    std::atomic<int> updated{0};
    std::atomic<bool> onMain{true};
    QObject::connect(s.panel.get(), &PVTPanel::Updated, [&] {
        onMain = onMain && QThread::currentThread() == qApp->thread();
        ++updated;
    });
    s.panel->RedrawContents();
    EXPECT_EQ(updated.load(), 0);  // queued, also on the main thread
    QTRY_COMPARE_WITH_TIMEOUT(updated.load(), 1, 5000);

    PVTPanel* panel = s.panel.get();
    std::thread worker([panel] {
        for (int i = 0; i < 3; ++i) panel->RedrawContents();
    });
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(updated.load(), 4, 5000);
    EXPECT_TRUE(onMain.load());

    // A closed strip tells nobody.
    s.panel->Event_Close();
    s.panel->RedrawContents();
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.load(), 4);
}

}  // namespace
