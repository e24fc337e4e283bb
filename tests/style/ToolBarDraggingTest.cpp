// Dragging tool bar items: the view's drag start, the drag window's polling (a fake pointer and
// button, a fake clock, ticks driven by hand), the reports and what the view does with them.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "foundation/WindowTransparentAnimater.h"
#include "foundation/ZuExWinMng.h"
#include "framework/Clock.h"
#include "framework/InputState.h"
#include "style/ToolBarAnimater.h"
#include "style/ToolBarDraggingView.h"
#include "style/ToolBarItemWinDragging.h"
#include "FolderWindowHost.h"
#include "ToolBarFixture.h"

namespace {

// A bar that writes down the drag window's reports before acting on them.
class ReportingBar : public ToolBarDraggingView {
public:
    using ToolBarDraggingView::ToolBarDraggingView;
    void DraggingItemEnter(const ToolBarItemPtr& item) override {
        reports << QStringLiteral("enter");
        ToolBarDraggingView::DraggingItemEnter(item);
    }
    void DraggingItemMove(const ToolBarItemPtr& item, int32_t x, int32_t y) override {
        reports << QStringLiteral("move %1").arg(x);
        ToolBarDraggingView::DraggingItemMove(item, x, y);
    }
    void DraggingItemExit(const ToolBarItemPtr& item) override {
        reports << QStringLiteral("exit");
        ToolBarDraggingView::DraggingItemExit(item);
    }
    void DraggingItemDropIn(const ToolBarItemPtr& item, int32_t x, int32_t y) override {
        reports << QStringLiteral("dropin");
        ToolBarDraggingView::DraggingItemDropIn(item, x, y);
    }
    void DraggingItemDropOut(const ToolBarItemPtr& item) override {
        reports << QStringLiteral("dropout");
        ToolBarDraggingView::DraggingItemDropOut(item);
    }
    QStringList reports;
};

constexpr QPoint kHostAt(100, 200);

// The strip at (100, 200) on the screen, items A, B, C 36, 84 and 60 wide (Left 0, 40, 128)
// from MarginLeft 257.
class ToolBarDraggingTest : public ::testing::Test, public ToolBarSandbox {
protected:
    void SetUp() override {
        ToolBarDraggingView::SetFollowPointerForTesting(1);
        m_host.resize(573, 58);
        m_bar = new ReportingBar(&m_host);
        m_bar->setGeometry(0, 0, 573, 58);
        m_bar->MarginLeft = 257;
        m_bar->MarginRight = 0;
        m_store = NewStore();
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) m_store->CreateItem(Target(name));
        const int widths[] = {36, 84, 60};
        for (int i = 0; i < 3; ++i) m_store->Items()[i]->Width = widths[i];
        m_store->OrderItems();
        m_bar->SetTargetDB(m_store);
        m_host.move(kHostAt);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
        m_bar->Redraw();
    }
    void TearDown() override {
        if (ToolBarItemWinDragging* w = m_bar->DragWindow()) delete w;
        ToolBarDraggingView::SetFollowPointerForTesting(-1);
    }

    QPoint Global(int x, int y) const { return m_bar->mapToGlobal(QPoint(x, y)); }
    ToolBarItemPtr Item(int i) const { return m_store->Items()[i]; }
    ToolBarItemPtr Named(const QString& name) const {
        for (const ToolBarItemPtr& item : m_store->Items())
            if (item->GetTvFItem()->GetFolderItem().Name() == name) return item;
        return nullptr;
    }
    // Press at the view point with the button down.
    bool Press(int x, int y) {
        m_input.SetPointerPosition(Global(x, y));
        m_input.SetMouseButtons(Qt::LeftButton);
        return m_bar->MouseDown(x, y);
    }
    // Moves the held pointer to the view point; the view hears of it as a drag.
    void DragTo(int x, int y) {
        m_input.SetPointerPosition(Global(x, y));
        m_bar->MouseDrag(x, y);
        // Ticks come by hand only.
        if (ToolBarItemWinDragging* w = m_bar->DragWindow()) w->TimerMCnt().stop();
    }
    // Presses on the item and starts its drag with a 3-pixel move.
    ToolBarItemWinDragging* StartDrag(const ToolBarItemPtr& item) {
        const int x = m_bar->MarginLeft + item->Left + 10;
        EXPECT_TRUE(Press(x, 20));
        DragTo(x + 3, 20);
        EXPECT_TRUE(m_bar->IsDragging());
        return m_bar->DragWindow();
    }
    void Tick(int x, int y) {
        m_input.SetPointerPosition(Global(x, y));
        ASSERT_TRUE(m_bar->DragWindow());
        m_bar->DragWindow()->TimerMCnt_Action();
    }
    // Lets the slide end at once.
    void Settle() {
        if (ToolBarAnimater* a = m_store->Animater()) a->Close();
        m_store->OrderItems();
    }
    static float Alpha(QWidget* w) { return float(w->windowOpacity()); }

    QWidget m_host;
    ReportingBar* m_bar = nullptr;
    std::shared_ptr<ToolBarDB> m_store;
    ScopedFakeInputState m_input;
    ScopedFakeClock m_clock{0};
};

TEST_F(ToolBarDraggingTest, AMoveOfThreePixelsStartsTheWindowAndTwoDoNot) {
    struct Case {
        int dx, dy;
        bool starts;
    };
    QSignalSpy clicks(m_bar, &ToolBarView::ItemSelected);
    const ToolBarItemPtr c = Item(2);
    const int x = 257 + 128 + 10;
    for (const Case& k : {Case{2, 0, false}, Case{0, 2, false}, Case{-2, -2, false}, Case{3, 0, true}, Case{0, 3, true},
                          Case{-3, 0, true}, Case{2, -3, true}}) {
        SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
        ASSERT_TRUE(Press(x, 20));
        DragTo(x + k.dx, 20 + k.dy);
        EXPECT_EQ(m_bar->IsDragging(), k.starts);
        EXPECT_EQ(c->Visible, !k.starts);
        ToolBarItemWinDragging* window = m_bar->DragWindow();
        if (!k.starts) {
            m_input.SetMouseButtons(Qt::NoButton);
            m_bar->MouseUp(x + k.dx, 20);
            continue;
        }
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), QSize(c->Width, c->Height));
        // The picture lies where the item was grabbed.
        EXPECT_EQ(window->pos(), Global(x + k.dx, 20 + k.dy) - QPoint(10, 20));
        // While dragging, further moves start nothing new.
        DragTo(x + 20, 20);
        EXPECT_EQ(m_bar->DragWindow(), window);
        m_input.SetMouseButtons(Qt::NoButton);
        m_bar->MouseUp(x + 20, 20);
        Tick(x + 20, 20);
        EXPECT_EQ(m_bar->reports.last(), QStringLiteral("dropin"));
        m_bar->MouseUp(x + 20, 20);
        delete window;
    }
    // Drags end as drops, never as clicks; the small moves were clicks.
    EXPECT_EQ(clicks.count(), 3);
}

TEST_F(ToolBarDraggingTest, OverANeighbourTheItemMovesBeforeOrAfterItAndTheOrderIsSaved) {
    ToolBarLogRows log;
    const ToolBarItemPtr c = Named(QStringLiteral("C"));
    StartDrag(c);
    // Pointer at 300: row x 43 lies over B (Left 40), left of C's own place (128): before B.
    Tick(300, 20);
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"A", "C", "B"}));
    Settle();
    ASSERT_EQ(c->Left, 40);
    // Over C's own gap nothing changes; over B (now Left 104) right of C's place: after B.
    Tick(257 + 50, 20);
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"A", "C", "B"}));
    Tick(257 + 150, 20);
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(log.Rows(QStringLiteral("ToolBarView")), (QStringList{"MoveItemBefore", "MoveItemAfter"}));
    Settle();
    Tick(257 + 10, 20);
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"C", "A", "B"}));
    EXPECT_FALSE(c->Visible) << "the item stays hidden while its neighbours slide";

    // Released on the bar: shown where the moves put it, highlight cleared, no click.
    QSignalSpy clicks(m_bar, &ToolBarView::ItemSelected);
    m_input.SetMouseButtons(Qt::NoButton);
    Tick(257 + 10, 20);
    m_bar->MouseUp(257 + 10, 20);
    EXPECT_TRUE(c->Visible);
    EXPECT_FALSE(c->IsSelected);
    EXPECT_FALSE(m_bar->FocusedItem());
    EXPECT_FALSE(m_bar->IsDragging());
    EXPECT_EQ(clicks.count(), 0);
    // The store wrote the order into the item files at once.
    QStringList saved;
    for (int i = 0; i < 3; ++i)
        saved << QString::fromUtf8(ToolBarDB::ItemFileName(i, Item(i)->GetTvFItem()->GetFolderItem().Name().toUtf8()));
    EXPECT_EQ(BarNames(), saved);
    EXPECT_EQ(TargetNames(*NewStore()), (QStringList{"C", "A", "B"}));
}

TEST_F(ToolBarDraggingTest, LeavingMovesTheItemLastAndReleasingOffTheBarRemovesItsFile) {
    const ToolBarItemPtr a = Named(QStringLiteral("A"));
    const FolderItem itemFile = a->GetAliasFolderItem();
    ASSERT_TRUE(itemFile.Exists());
    ToolBarItemWinDragging* window = StartDrag(a);
    Tick(257 + 13, -30);
    EXPECT_EQ(m_bar->reports, (QStringList{"exit"}));
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"B", "C", "A"}));
    // Back before release: reordered by the pointer again.
    Settle();
    Tick(257 + 10, 20);
    EXPECT_EQ(m_bar->reports, (QStringList{"exit", "enter"}));
    Tick(257 + 12, 20);
    EXPECT_EQ(m_bar->reports, (QStringList{"exit", "enter", "move 269"}));
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"A", "B", "C"}));
    Tick(257 + 10, 100);
    m_input.SetMouseButtons(Qt::NoButton);
    Tick(257 + 10, 100);
    EXPECT_EQ(m_bar->reports.last(), QStringLiteral("dropout"));
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"B", "C"}));
    EXPECT_FALSE(itemFile.Exists());
    // The store saved the order: the files left are numbered by their places.
    EXPECT_EQ(BarNames(), (QStringList{QString::fromUtf8(ToolBarDB::ItemFileName(0, "B")),
                                       QString::fromUtf8(ToolBarDB::ItemFileName(1, "C"))}));
    EXPECT_FALSE(m_bar->IsDragging());
    EXPECT_FALSE(m_bar->FocusedItem());
    // The window fades out from 0.6 over 0.7 s and then closes.
    const auto fade = ZuExWinMng::RegisteredAnimator(window);
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(fade->StartAlpher, 0.6f);
    EXPECT_FLOAT_EQ(fade->FinishAlpher, 0.0f);
    EXPECT_DOUBLE_EQ(fade->FinishMS - fade->StartMS, 700'000.0);
    EXPECT_TRUE(fade->ShouldCloseWindow);
    m_clock.Advance(350'000);
    fade->Step();
    EXPECT_NEAR(Alpha(window), 0.3, 0.01);
    const QPointer<ToolBarItemWinDragging> watch(window);
    m_clock.Advance(360'000);
    fade->Step();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch);
}

TEST_F(ToolBarDraggingTest, OnlyAHorizontalChangeIsAMoveAndAnEarlyReleaseDropsInWithoutEnter) {
    const ToolBarItemPtr b = Named(QStringLiteral("B"));
    ToolBarItemWinDragging* window = StartDrag(b);
    const QPoint before = window->pos();
    Tick(257 + 53, 40);
    EXPECT_EQ(window->pos(), before + QPoint(0, 20)) << "the window follows down";
    EXPECT_TRUE(m_bar->reports.isEmpty());
    Tick(257 + 54, 40);
    EXPECT_EQ(m_bar->reports, (QStringList{"move 311"}));

    // A release before the first tick: that tick reports the drop alone.
    m_input.SetMouseButtons(Qt::NoButton);
    Tick(257 + 54, 40);
    delete window;
    m_bar->reports.clear();
    const ToolBarItemPtr c = Named(QStringLiteral("C"));
    ASSERT_TRUE(Press(257 + 128 + 5, 20));
    DragTo(257 + 128 + 9, 20);
    m_input.SetMouseButtons(Qt::NoButton);
    Tick(257 + 40, 20);
    EXPECT_EQ(m_bar->reports, (QStringList{"dropin"}));
    EXPECT_TRUE(c->Visible);
}

TEST_F(ToolBarDraggingTest, APointerOnTheBarsEdgeIsOutside) {
    struct Case {
        int x, y;
        bool inside;
    };
    const ToolBarItemPtr c = Named(QStringLiteral("C"));
    for (const Case& k : {Case{0, 20, false}, Case{573, 20, false}, Case{300, 0, false}, Case{300, 58, false},
                          Case{1, 1, true}, Case{572, 57, true}, Case{-1, 20, false}}) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        m_bar->reports.clear();
        ToolBarItemWinDragging* window = StartDrag(c);
        Tick(k.x, k.y);
        EXPECT_EQ(m_bar->reports.contains(QStringLiteral("exit")), !k.inside);
        EXPECT_EQ(window->IsItemOnViewLastTime(), k.inside);
        m_input.SetMouseButtons(Qt::NoButton);
        Tick(400, 20);
        EXPECT_EQ(m_bar->reports.last(), QStringLiteral("dropin"));
        delete window;
        Settle();
    }
}

TEST_F(ToolBarDraggingTest, AlphaShowsAt06PulsesOffTheBarAndIs07BackOnIt) {
    EXPECT_DOUBLE_EQ(ToolBarItemWinDragging::PulseAlpha(0), 0.5);
    EXPECT_NEAR(ToolBarItemWinDragging::PulseAlpha(31), 0.7, 0.001);
    EXPECT_NEAR(ToolBarItemWinDragging::PulseAlpha(94), 0.3, 0.001);
    m_clock.Set(0);
    EXPECT_EQ(ToolBarItemWinDragging::Ticks(), 0);
    ToolBarItemWinDragging* window = StartDrag(Named(QStringLiteral("B")));
    EXPECT_NEAR(Alpha(window), 0.6, 0.003);
    // The tick that notices the exit leaves the alpha; the next one pulses.
    Tick(300, -40);
    EXPECT_NEAR(Alpha(window), 0.6, 0.003);
    Tick(300, -40);
    EXPECT_NEAR(Alpha(window), 0.5, 0.003);
    m_clock.Set(31 * 1'000'000 / 60 + 1);
    ASSERT_EQ(ToolBarItemWinDragging::Ticks(), 31);
    Tick(300, -40);
    EXPECT_NEAR(Alpha(window), 0.7, 0.003);
    m_clock.Set(94 * 1'000'000 / 60 + 1);
    Tick(300, -40);
    EXPECT_NEAR(Alpha(window), 0.3, 0.003);
    // Back on the bar: 0.7 and the enter report.
    Tick(300, 20);
    EXPECT_NEAR(Alpha(window), 0.7, 0.003);
    EXPECT_EQ(m_bar->reports.last(), QStringLiteral("enter"));
    // The picture: the item's drag picture over black.
    ASSERT_TRUE(window->BG());
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(window->grab().toImage().save(QStringLiteral(TAVRA_SCREENS_DIR "/toolbar_drag_window.png")));
    const QImage bg = window->BG()->Image();
    EXPECT_EQ(bg.size(), QSize(84, 52));
    // The veil leaves no white in the picture's background: it stays half dark over the black.
    EXPECT_NEAR(qGray(bg.pixel(1, 1)), 127, 8);
}

TEST_F(ToolBarDraggingTest, AFailedStartOrALostViewLeavesTheItemVisibleOnEveryBar) {
    ToolBarView second;
    second.resize(573, 58);
    second.MarginLeft = 257;
    second.SetTargetDB(m_store);
    const ToolBarItemPtr c = Named(QStringLiteral("C"));
    // The button is already up when the drag window starts: it cannot start.
    ASSERT_TRUE(Press(257 + 130, 20));
    m_input.SetMouseButtons(Qt::NoButton);
    second.Redraw();
    const PicturePtr before = second.BackImg();
    DragTo(257 + 140, 20);
    EXPECT_FALSE(m_bar->IsDragging());
    EXPECT_TRUE(c->Visible);
    EXPECT_NE(second.BackImg(), before) << "the other bar was drawn again";
    EXPECT_EQ(m_bar->FocusedItem(), c) << "still pressed: a later move tries again";
    m_input.SetMouseButtons(Qt::LeftButton);
    DragTo(257 + 141, 20);
    ASSERT_TRUE(m_bar->IsDragging());
    ToolBarItemWinDragging* window = m_bar->DragWindow();
    EXPECT_FALSE(c->Visible);

    // The folder window closes under the drag: no report, the item shows again.
    const QPointer<ToolBarItemWinDragging> watch(window);
    const PicturePtr hidden = second.BackImg();
    m_host.hide();
    Tick(257 + 141, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch);
    EXPECT_TRUE(m_bar->reports.isEmpty());
    EXPECT_TRUE(c->Visible);
    EXPECT_FALSE(m_bar->IsDragging());
    EXPECT_NE(second.BackImg(), hidden);
    EXPECT_EQ(TargetNames(*m_store), (QStringList{"A", "B", "C"}));
}

}  // namespace
