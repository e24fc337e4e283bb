// The decisions of a tab drag, fed with pointer, button and window rectangles: live reordering
// in the source bar, view modes, the bar under a point with overlapping windows, and the three
// outcomes of a release.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "DragLog.h"
#include "TabBarFixture.h"
#include "controls/KiriTabDragController.h"

namespace {

// Three bars of three tabs (tabs at 1, 122 and 243, 120 wide). The source's window is at
// (100, 100); "other" at (400, 300); "behind" at (450, 310) and overlapping "other".
class KiriTabDragControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* w : {&source, &other, &behind}) w->Fill(3);
        scene.Bars = {place(source, {100, 100, 573, 63}), place(other, {400, 300, 573, 63}),
                      place(behind, {450, 310, 573, 63})};
        // Listed front to back. The controller is handed places and order through the scene, so
        // the real windows need not stand where it says.
        scene.WindowOrder = {other.Window.get(), source.Window.get(), behind.Window.get()};
    }
    static KiriTabDragScene::Place place(TabBarWindow<>& w, const QRect& r) {
        return {&w.bar(), w.Window.get(), r, r.topLeft()};
    }
    // Grabs the first tab 10 pixels below the bar's top, 49 pixels into it.
    void grabFirst() { drag.Start(source.bar().GetTabArr()[0], QPoint(150, 110), QPoint(100, 100)); }

    TabBarWindow<> source, other, behind;
    KiriTabDragScene scene;
    KiriTabDragController drag;
};

TEST_F(KiriTabDragControllerTest, StartPutsTheWindowOverTheTab) {
    grabFirst();
    // The grab offset is counted from the tab's corner, not the bar's: 150 - 100 - 1 = 49 across
    // and 110 - 100 = 10 down. The window then goes to the pointer minus this offset, (101, 100),
    // exactly over the tab.
    EXPECT_EQ(drag.GrabOffset(), QPoint(49, 10));
    EXPECT_EQ(drag.WindowPos(), QPoint(101, 100));
    EXPECT_EQ(drag.ViewMode(), 1);
}

TEST_F(KiriTabDragControllerTest, MovingOntoTheSecondSlotReordersLive) {
    DragLog log;
    KiriTabItem* first = source.bar().GetTabArr()[0];
    QSignalSpy reordered(&source.bar(), &KiriTabBar::TabReordered);
    grabFirst();
    // The pointer is 130 pixels into the bar, within the second tab's 122 to 241, so the dragged
    // tab moves to index 1 while the button is still down. After that the pointer is over the
    // dragged tab's own slot, which is why further polls find nothing to do.
    EXPECT_EQ(drag.Tick(QPoint(230, 110), true, scene), KiriTabDragController::TickOutcome::Following);
    EXPECT_EQ(source.bar().IndexOf(first), 1);
    EXPECT_EQ(reordered.count(), 1);
    // At rest: no further rows, however many polls.
    drag.Tick(QPoint(230, 110), true, scene);
    drag.Tick(QPoint(230, 110), true, scene);
    EXPECT_EQ(drag.Tick(QPoint(230, 110), false, scene), KiriTabDragController::TickOutcome::Finished);
    EXPECT_EQ(log.Rows(), (QStringList{QStringLiteral("Moved:0 -> 1"), QStringLiteral("Uped")}));
    EXPECT_EQ(source.bar().IndexOf(first), 1);
}

TEST_F(KiriTabDragControllerTest, PastTheLastTabNothingMoves) {
    DragLog log;
    QSignalSpy reordered(&source.bar(), &KiriTabBar::TabReordered);
    grabFirst();
    // 400 pixels in is beyond the last tab's end at 363 and counts as slot 3, one past the end.
    // The move is logged, yet no tab changes place. Being inside the window, though below the bar,
    // is enough to stay in view mode 1.
    drag.Tick(QPoint(100 + 400, 150), true, scene);  // right of the last tab, below the bar
    EXPECT_EQ(log.Rows(), QStringList{QStringLiteral("Moved:0 -> 3")});
    EXPECT_EQ(reordered.count(), 0);
    EXPECT_EQ(drag.ViewMode(), 1);
}

TEST_F(KiriTabDragControllerTest, TheFrontOneOfTwoOverlappingWindowsWins) {
    grabFirst();
    EXPECT_EQ(drag.TabBarForPoint(QPoint(500, 320), scene), &other.bar());
    scene.WindowOrder = {behind.Window.get(), source.Window.get(), other.Window.get()};
    EXPECT_EQ(drag.TabBarForPoint(QPoint(500, 320), scene), &behind.bar());
    EXPECT_EQ(drag.TabBarForPoint(QPoint(420, 305), scene), &other.bar()) << "only other holds it";
    // The source's window starts at (100, 100) and is 573 by 63, so the far corner (673, 163)
    // still counts. QRect::contains would stop one pixel earlier, at 672 and 162.
    EXPECT_EQ(drag.TabBarForPoint(QPoint(673, 163), scene), &source.bar()) << "edges count";
    EXPECT_EQ(drag.TabBarForPoint(QPoint(674, 163), scene), nullptr);
    scene.WindowOrder.clear();
    EXPECT_EQ(drag.TabBarForPoint(QPoint(500, 320), scene), nullptr) << "only ordered windows count";
}

struct TabReleaseCase {
    const char* name;
    QPoint at;
    int tornOff;           // TabTearoff signals of the source
    bool toOther;          // destination other, else nothing
    int insertAt;
    int viewMode;
};

class KiriTabDragRelease : public KiriTabDragControllerTest, public ::testing::WithParamInterface<TabReleaseCase> {};

TEST_P(KiriTabDragRelease, GivesTheOutcome) {
    const auto& c = GetParam();
    QSignalSpy torn(&source.bar(), TearoffSignal());
    QSignalSpy reordered(&source.bar(), &KiriTabBar::TabReordered);
    drag.Start(source.bar().GetTabArr()[1], QPoint(200, 110), QPoint(100, 100));
    // A single poll with the button already up must settle everything: the release point decides
    // both view mode and outcome, with no earlier poll to rely on.
    EXPECT_EQ(drag.Tick(c.at, false, scene), KiriTabDragController::TickOutcome::Finished);
    EXPECT_EQ(drag.ViewMode(), c.viewMode);
    ASSERT_EQ(torn.count(), c.tornOff);
    if (c.tornOff) {
        EXPECT_EQ(torn.at(0).at(1).toInt(), 1);
        EXPECT_EQ(torn.at(0).at(2).value<KiriTabBar*>(), c.toOther ? &other.bar() : nullptr);
        EXPECT_EQ(torn.at(0).at(3).toInt(), c.insertAt);
    }
    EXPECT_FALSE(drag.IsActive());
}

// Slots in other are counted from its left edge at 400: 130 falls in the second tab and gives 1,
// while 450 lies past 363 and gives 3, after the last. The height within the window does not
// matter, so 355 gives the same as 310. Over the source's own window nothing is torn off.
INSTANTIATE_TEST_SUITE_P(
    Table, KiriTabDragRelease,
    ::testing::Values(TabReleaseCase{"OtherSecondTab", QPoint(400 + 130, 310), 1, true, 1, 1},
                      TabReleaseCase{"OtherSecondTabBelowTheBar", QPoint(400 + 130, 355), 1, true, 1, 1},
                      TabReleaseCase{"OtherRightOfItsLastTab", QPoint(400 + 450, 305), 1, true, 3, 1},
                      TabReleaseCase{"Desktop", QPoint(1500, 900), 1, false, 0, 2},
                      TabReleaseCase{"SourceWindowAwayFromItsBar", QPoint(150, 150), 0, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KiriTabDragControllerTest, ViewModeSizes) {
    // Mode 2 adds the tab's 20 rows to the 256 of the second size and takes that size's width.
    // With an invalid second size, or in mode 3, the result is 0 by 0.
    EXPECT_EQ(KiriTabDragController::ViewModeSize(2, QSize(120, 20), QSize(256, 256)), QSize(256, 276));
    EXPECT_EQ(KiriTabDragController::ViewModeSize(1, QSize(120, 20), QSize(256, 256)), QSize(120, 20));
    EXPECT_EQ(KiriTabDragController::ViewModeSize(2, QSize(120, 20), QSize()), QSize(0, 0));
    EXPECT_EQ(KiriTabDragController::ViewModeSize(3, QSize(120, 20), QSize(256, 256)), QSize(0, 0));
    grabFirst();
    drag.Tick(QPoint(1500, 900), true, scene);
    EXPECT_EQ(drag.ViewMode(), 2);
    drag.Tick(QPoint(500, 320), true, scene);
    EXPECT_EQ(drag.ViewMode(), 1) << "over a window of the group";
}

TEST_F(KiriTabDragControllerTest, ADragWhoseSourceIsGoneEndsWithNothing) {
    auto gone = std::make_unique<TabBarWindow<>>();
    gone->Fill(2);
    drag.Start(gone->bar().GetTabArr()[0], QPoint(150, 110), QPoint(100, 100));
    // The next poll has to notice that the source was destroyed in mid-drag and answer Aborted
    // instead of reaching for the deleted bar or tab.
    gone.reset();
    EXPECT_EQ(drag.Tick(QPoint(1500, 900), false, scene), KiriTabDragController::TickOutcome::Aborted);

    QSignalSpy torn(&source.bar(), TearoffSignal());
    grabFirst();
    drag.Abort();
    // After Abort, a release over no window, which would otherwise ask for a new window, raises no
    // request.
    EXPECT_EQ(drag.Tick(QPoint(1500, 900), false, scene), KiriTabDragController::TickOutcome::Aborted);
    EXPECT_EQ(torn.count(), 0);
}

}  // namespace
