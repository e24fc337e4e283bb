// The tab drag window against real tab strips in small picture windows: a tab carried into
// another window's strip, torn off into a new window at the pointer, dropped back into its own
// strip, the front-most window winning, one release ending the drag, the system-drag form used
// where windows cannot follow the pointer, and one drag with the real pointer under Xvfb.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "PVTTestFiles.h"
#include "controls/KiriTabBar.h"
#include "controls/KiriTabDragging.h"
#include "controls/KiriTabItem.h"
#include "framework/Clock.h"
#include "framework/InputState.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPanelTimers.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTWinDragIcon.h"
#include "picturewindow/PVTWindowFactory.h"
#include "platform/WindowOrder.h"
#include "support/QtWaits.h"
#include "support/XvfbWindowScript.h"
#include "support/ScopedReset.h"
#include "framework/Hook.h"
#include "support/Sanitizers.h"

namespace {

constexpr int kDragStripWidth = 626;
constexpr int kDragStripHeight = 36;

// A bare picture window: a real strip along the top, nothing else. Deletes itself when closed.
class DragTestWindow : public QWidget, public PVTWindow {
public:
    explicit DragTestWindow(const QRect& geometry) {
        setAttribute(Qt::WA_DeleteOnClose);
        m_strip = new PVTPanel(this, this);
        m_strip->setGeometry(0, 0, kDragStripWidth, kDragStripHeight);
        setGeometry(geometry);
    }
    void ShowWindow() override {
        show();
        WindowOrder::BringToFront(this);
    }
    bool CloseWindow() override { return close(); }
    void SetWindowTitle(const QString& title) override { setWindowTitle(title); }
    QString WindowTitle() const override { return windowTitle(); }
    PVTStrip* Strip() override { return m_strip; }
    QWidget* Widget() override { return this; }
    PVTPanel* Panel() const { return m_strip; }

protected:
    void closeEvent(QCloseEvent* event) override {
        m_strip->Event_Close();
        QWidget::closeEvent(event);
    }

private:
    PVTPanel* m_strip;
};

std::vector<PVTItemPtr> DragTabsOf(PVTPanel* strip) {
    std::vector<PVTItemPtr> tabs;
    for (int32_t i = 0; i < strip->Count(); ++i) tabs.push_back(strip->GetItemAtIndex(i));
    return tabs;
}

class PVTWinDragIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVTDB::InitPVTDB();
        WindowOrder::Install();
        KiriTabDragging::SetFollowPointerForTesting(1);
        m_previousHook = PVTItem::SetIconWindowHook({});
        PVTWinDragIcon::Install();
        m_previousMaker = PVTWindowFactory::Install([this]() -> PVTWindow* {
            auto* w = MakeWindow(QRect(0, 0, 640, 400));
            Made.push_back(w);
            return w;
        });
    }
    void TearDown() override {
        if (PVTWinDragIcon* drag = PVTWinDragIcon::Current()) delete drag;
        for (const QPointer<DragTestWindow>& w : m_windows)
            if (w) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PVTWindowFactory::Install(std::move(m_previousMaker));
        PVTItem::SetIconWindowHook(std::move(m_previousHook));
        KiriTabDragging::SetFollowPointerForTesting(-1);
        PVTDB::ReleasePVTDB();
    }

    DragTestWindow* MakeWindow(const QRect& geometry) {
        auto* w = new DragTestWindow(geometry);
        w->ShowWindow();
        m_windows.push_back(w);
        return w;
    }

    // A window with n tabs at their resting places; the last added is selected.
    DragTestWindow* WindowWithTabs(const QRect& geometry, int n) {
        DragTestWindow* w = MakeWindow(geometry);
        for (int i = 0; i < n; ++i) {
            const PVTItemPtr item = PVTDB::NewPVTItem(FolderItem(), MakePicture(8, 6, QColor::fromHsv(i * 40, 200, 200)));
            EXPECT_TRUE(item);
            w->Panel()->AddItem(item);
        }
        Settle(w->Panel());
        return w;
    }

    // Runs a slide to its end on the fake clock.
    void Settle(PVTPanel* strip) {
        for (int i = 0; i < 3; ++i) {
            strip->TabAnimator()->Event_Action();
            clock.AdvanceMs(500);
        }
        strip->TabAnimator()->Event_Action();
    }

    // Presses the tab at index (20 pixels into it, y 10) and starts its drag as the strip does
    // after a move; answers the drag window.
    PVTWinDragIcon* StartDrag(PVTPanel* strip, int index) {
        const QPoint press(strip->GetItemLeft(index) + 20, 10);
        input.SetMouseButtons(Qt::LeftButton);
        input.SetPointerPosition(strip->mapToGlobal(press));
        strip->SetIconDragWin(press.x(), press.y());
        return PVTWinDragIcon::Current();
    }

    // Puts the pointer so that the drag window's left edge lies at stripX in the strip, and ticks.
    void DragOver(PVTWinDragIcon* drag, PVTPanel* strip, int stripX) {
        input.SetPointerPosition(strip->mapToGlobal(QPoint(stripX, 0)) + drag->LocalMouse());
        drag->TimerWinMover_Action();
    }

    void DragTo(PVTWinDragIcon* drag, const QPoint& global) {
        input.SetPointerPosition(global);
        drag->TimerWinMover_Action();
    }

    void Drop(PVTWinDragIcon* drag) {
        input.SetMouseButtons(Qt::NoButton);
        drag->TimerWinMover_Action();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScopedFakeInputState input;
    ScopedFakeClock clock;
    std::vector<QPointer<DragTestWindow>> Made;

private:
    std::vector<QPointer<DragTestWindow>> m_windows;
    PVTItem::IconWindowHook m_previousHook;
    PVTWindowFactory::Maker m_previousMaker;
    ScopedReset<&PVTPref::ResetPVTPref, &WindowOrder::ResetForTesting> m_fresh;
};

TEST_F(PVTWinDragIconTest, MovesATabIntoAnotherWindowsStrip) {
    DragTestWindow* a = WindowWithTabs(QRect(100, 100, 640, 400), 3);
    DragTestWindow* b = WindowWithTabs(QRect(800, 100, 640, 400), 2);
    const std::vector<PVTItemPtr> aTabs = DragTabsOf(a->Panel());
    const std::vector<PVTItemPtr> bTabs = DragTabsOf(b->Panel());

    QPointer<PVTWinDragIcon> drag = StartDrag(a->Panel(), 1);
    ASSERT_TRUE(drag);
    // The tab left its strip and travels in the shown drag window, grabbed where it was pressed.
    EXPECT_TRUE(drag->isVisible());
    EXPECT_EQ(drag->Item(), aTabs[1]);
    EXPECT_EQ(drag->ItemHolderPanel(), a->Panel());
    EXPECT_EQ(drag->LocalMouse(), QPoint(20, 10));
    EXPECT_EQ(aTabs[1]->Panel(), nullptr);
    EXPECT_EQ(a->Panel()->Count(), 2);
    EXPECT_EQ(a->Panel()->DraggableIconIndex(), 1);
    // Over its own window at first: that strip is the target and opens a gap.
    EXPECT_EQ(drag->TargetPanel(), a->Panel());
    EXPECT_GE(a->Panel()->WhiteSpaceIndex(), 0);
    EXPECT_EQ(drag->pos(), input.PointerPosition() - QPoint(20, 10));

    // Into b's window: a's gap closes, b's opens at the slot under the drag window in the same tick.
    // Two tabs, width 626: slot width min(152, 471 / 2) = 152; x 160 gives (160 - 76) / 152 + 0.5 -> 1.
    DragOver(drag, b->Panel(), 160);
    EXPECT_EQ(drag->TargetPanel(), b->Panel());
    EXPECT_EQ(a->Panel()->WhiteSpaceIndex(), -1);
    EXPECT_EQ(b->Panel()->WhiteSpaceIndex(), 1);
    // Anywhere in b's window counts, not only over its strip.
    DragTo(drag, b->mapToGlobal(QPoint(300, 300)));
    EXPECT_EQ(drag->TargetPanel(), b->Panel());
    DragOver(drag, b->Panel(), 160);

    Drop(drag);
    EXPECT_TRUE(drag.isNull());
    EXPECT_EQ(PVTWinDragIcon::Current(), nullptr);
    EXPECT_EQ(aTabs[1]->Panel(), b->Panel());
    EXPECT_EQ(DragTabsOf(b->Panel()), (std::vector<PVTItemPtr>{bTabs[0], aTabs[1], bTabs[1]}));
    EXPECT_EQ(b->Panel()->SelectionIndex(), 1);
    EXPECT_EQ(b->Panel()->WhiteSpaceIndex(), -1);
    // The dropped tab slides in from where the drag window was.
    EXPECT_EQ(aTabs[1]->Left, 160);
    EXPECT_EQ(DragTabsOf(a->Panel()), (std::vector<PVTItemPtr>{aTabs[0], aTabs[2]}));
    EXPECT_EQ(a->Panel()->DraggableIconIndex(), -1);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(Made.empty());
}

struct TearOffCase {
    const char* name;
    int sourceTabs;
    QPoint pointer;        // release point, over no window
    QPoint windowTopLeft;  // where the new 640 x 400 window must stand
};

void PrintTo(const TearOffCase& c, std::ostream* os) { *os << c.name; }

class PVTWinDragIconTearOffTest : public PVTWinDragIconTest, public ::testing::WithParamInterface<TearOffCase> {};

TEST_P(PVTWinDragIconTearOffTest, OpensTheTabInANewWindowAtThePointer) {
    const TearOffCase& c = GetParam();
    QPointer<DragTestWindow> a = WindowWithTabs(QRect(100, 100, 640, 400), c.sourceTabs);
    const std::vector<PVTItemPtr> aTabs = DragTabsOf(a->Panel());
    const PVTItemPtr moving = aTabs.back();

    PVTWinDragIcon* drag = StartDrag(a->Panel(), c.sourceTabs - 1);
    ASSERT_TRUE(drag);
    DragTo(drag, c.pointer);
    EXPECT_EQ(drag->TargetPanel(), nullptr);
    EXPECT_EQ(a->Panel()->WhiteSpaceIndex(), -1);
    Drop(drag);

    ASSERT_EQ(Made.size(), 1u);
    QPointer<DragTestWindow> fresh = Made[0];
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->geometry().topLeft(), c.windowTopLeft);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(DragTabsOf(fresh->Panel()), std::vector<PVTItemPtr>{moving});
    EXPECT_EQ(fresh->Panel()->SelectionIndex(), 0);
    EXPECT_EQ(moving->Panel(), fresh->Panel());
    // The tab never left the registry on its way.
    EXPECT_EQ(PVTDB::Count(), c.sourceTabs);
    if (c.sourceTabs == 1) {
        // Its last tab went elsewhere: the source window closed.
        EXPECT_TRUE(a.isNull());
    } else {
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Panel()->Count(), c.sourceTabs - 1);
        EXPECT_EQ(a->Panel()->DraggableIconIndex(), -1);
    }
}

// Torn off near the lower right corner of the screen the pointer is on, the new window stands
// wholly on that screen (with its frame), as near the pointer as it can.
TEST_F(PVTWinDragIconTest, ATabTornOffNearTheScreensCornerOpensWhollyOnTheScreen) {
    QPointer<DragTestWindow> a = WindowWithTabs(QRect(100, 100, 640, 400), 2);
    const QPoint corner = QGuiApplication::primaryScreen()->availableGeometry().bottomRight() - QPoint(20, 20);
    PVTWinDragIcon* drag = StartDrag(a->Panel(), 1);
    ASSERT_TRUE(drag);
    DragTo(drag, corner);
    ASSERT_EQ(drag->TargetPanel(), nullptr);
    Drop(drag);
    ASSERT_EQ(Made.size(), 1u);
    ASSERT_TRUE(Made[0]);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = Made[0]->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(frame.bottomRight(), available.bottomRight()) << "pushed only as far as the edges";
}

TEST(PVTWinDragIconPlacement, KeptOnScreenMovesTheWindowAndItsFrameInsideTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QMargins frame(4, 28, 4, 4);
    struct Case {
        const char* what;
        QRect client;
        QPoint topLeft;
    };
    const std::vector<Case> cases = {
        {"inside stays", QRect(100, 100, 640, 400), QPoint(100, 100)},
        {"past the right edge", QRect(900, 100, 640, 400), QPoint(1280 - 4 - 640, 100)},
        {"past the bottom edge", QRect(100, 600, 640, 400), QPoint(100, 800 - 4 - 400)},
        {"past the lower right corner", QRect(1000, 700, 640, 400), QPoint(1280 - 4 - 640, 800 - 4 - 400)},
        {"its title bar above the top", QRect(100, 10, 640, 400), QPoint(100, 28)},
        {"larger than the screen: its top left shows", QRect(500, 300, 1400, 900), QPoint(4, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = PVTWinDragIcon::KeptOnScreen(c.client, frame, screen);
        EXPECT_EQ(placed.size(), c.client.size());
        EXPECT_EQ(placed.topLeft(), c.topLeft);
    }
    // On a second screen to the right of the first.
    EXPECT_EQ(PVTWinDragIcon::KeptOnScreen(QRect(2800, 100, 640, 400), QMargins(), QRect(1280, 0, 1920, 1080)).topLeft(),
              QPoint(1280 + 1920 - 640, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PVTWinDragIconTearOffTest,
    ::testing::Values(
        // Centred on the pointer: (1000 - 320, 700 - 200).
        TearOffCase{"OnlyTabCentred", 1, QPoint(1000, 700), QPoint(680, 500)},
        TearOffCase{"OneOfThreeCentred", 3, QPoint(1000, 700), QPoint(680, 500)},
        // Near the screen's top-left corner the window keeps 20 from the left and 50 from the top.
        TearOffCase{"KeptOffTheCorner", 2, QPoint(90, 60), QPoint(20, 50)}),
    [](const ::testing::TestParamInfo<TearOffCase>& info) { return std::string(info.param.name); });

TEST_F(PVTWinDragIconTest, ADropBackIntoItsOwnStripReorders) {
    DragTestWindow* a = WindowWithTabs(QRect(100, 100, 640, 400), 4);
    const std::vector<PVTItemPtr> t = DragTabsOf(a->Panel());
    PVTWinDragIcon* drag = StartDrag(a->Panel(), 0);
    ASSERT_TRUE(drag);
    // Three tabs left: slot width min(152, 471 / 3) = 152; x 330 gives (330 - 76) / 152 + 0.5 -> 2.
    DragOver(drag, a->Panel(), 330);
    EXPECT_EQ(a->Panel()->WhiteSpaceIndex(), 2);
    Drop(drag);
    EXPECT_EQ(DragTabsOf(a->Panel()), (std::vector<PVTItemPtr>{t[1], t[2], t[0], t[3]}));
    EXPECT_EQ(a->Panel()->SelectionIndex(), 2);
    EXPECT_EQ(a->Panel()->DraggableIconIndex(), -1);
    EXPECT_EQ(a->Panel()->WhiteSpaceIndex(), -1);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(Made.empty());
}

TEST_F(PVTWinDragIconTest, TheFrontMostPictureWindowHoldsThePointEdgesIncluded) {
    DragTestWindow* back = MakeWindow(QRect(100, 100, 400, 300));
    DragTestWindow* front = MakeWindow(QRect(300, 200, 400, 300));
    PVTWinDragIcon* drag = PVTWinDragIcon::Get();
    WindowOrder::BringToFront(front);
    // In both: the front one wins, whichever strip registered first.
    EXPECT_EQ(drag->GetPanelAtPoint(350, 250), front->Panel());
    WindowOrder::BringToFront(back);
    EXPECT_EQ(drag->GetPanelAtPoint(350, 250), back->Panel());
    // Edges count on all four sides: x = left + width is still inside, one more is not.
    const QRect g = front->geometry();
    EXPECT_EQ(drag->GetPanelAtPoint(g.left() + g.width(), g.top() + g.height()), front->Panel());
    EXPECT_EQ(drag->GetPanelAtPoint(g.left() + g.width() + 1, g.top() + g.height()), nullptr);
    EXPECT_EQ(drag->GetPanelAtPoint(g.left() + g.width(), g.top() + g.height() + 1), nullptr);
    EXPECT_EQ(drag->GetPanelAtPoint(500, 100), back->Panel());
    EXPECT_EQ(drag->GetPanelAtPoint(99, 100), nullptr);
    EXPECT_EQ(drag->GetPanelAtPoint(50, 50), nullptr);
    // A hidden window is no target; an ordinary window of the program is none either.
    back->hide();
    EXPECT_EQ(drag->GetPanelAtPoint(350, 250), front->Panel());
    EXPECT_EQ(drag->GetPanelAtPoint(150, 150), nullptr);
    QWidget other;
    other.setGeometry(QRect(0, 0, 80, 80));
    other.show();
    WindowOrder::BringToFront(&other);
    EXPECT_EQ(drag->GetPanelAtPoint(40, 40), nullptr);
}

TEST_F(PVTWinDragIconTest, OneReleaseEndsTheDragAndTheNextDragMakesAFreshWindow) {
    DragTestWindow* a = WindowWithTabs(QRect(100, 100, 640, 400), 3);
    DragTestWindow* b = WindowWithTabs(QRect(800, 100, 640, 400), 1);
    const std::vector<PVTItemPtr> aTabs = DragTabsOf(a->Panel());
    QPointer<PVTWinDragIcon> first = StartDrag(a->Panel(), 0);
    ASSERT_TRUE(first);
    // A second drag start while a tab travels is refused: the carried tab stays the one carried
    // and the other tab stays in its strip.
    EXPECT_EQ(PVTWinDragIcon::Get(), first.data());
    first->SetItem(DragTabsOf(b->Panel())[0], 5, 5);
    EXPECT_EQ(first->Item(), aTabs[0]);
    EXPECT_EQ(b->Panel()->Count(), 1);

    DragOver(first, b->Panel(), 400);
    Drop(first);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(b->Panel()->Count(), 2);
    EXPECT_EQ(a->Panel()->Count(), 2);

    // The next drag makes a new window; its release without a target opens one new window only.
    QPointer<PVTWinDragIcon> second = StartDrag(b->Panel(), 0);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsDragging());
    DragTo(second, QPoint(1000, 700));
    Drop(second);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(Made.size(), 1u);
    EXPECT_EQ(b->Panel()->Count(), 1);
    EXPECT_EQ(a->Panel()->Count(), 2);

    // A release with nothing dragged only hides the window and calls no strip.
    PVTWinDragIcon* idle = PVTWinDragIcon::Get();
    idle->show();
    idle->Release();
    EXPECT_FALSE(idle->isVisible());
    EXPECT_EQ(PVTWinDragIcon::Current(), idle);
    EXPECT_EQ(a->Panel()->Count(), 2);
    EXPECT_EQ(b->Panel()->Count(), 1);
    EXPECT_EQ(Made.size(), 1u);
}

TEST_F(PVTWinDragIconTest, ATabWhoseSourceWindowClosedStillLands) {
    QPointer<DragTestWindow> a = WindowWithTabs(QRect(100, 100, 640, 400), 2);
    DragTestWindow* b = WindowWithTabs(QRect(800, 100, 640, 400), 1);
    const PVTItemPtr moving = DragTabsOf(a->Panel())[1];
    QPointer<PVTWinDragIcon> drag = StartDrag(a->Panel(), 1);
    ASSERT_TRUE(drag);
    a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(a.isNull());
    DragOver(drag, b->Panel(), 400);
    Drop(drag);
    EXPECT_TRUE(drag.isNull());
    EXPECT_EQ(moving->Panel(), b->Panel());
    EXPECT_EQ(b->Panel()->Count(), 2);
    EXPECT_EQ(PVTDB::Count(), 2);
}

TEST_F(PVTWinDragIconTest, HeightFollowsTheTabSizeAndTheFirstPictureSitsOnePixelFurtherLeft) {
    for (const auto& [tabSize, height] : {std::pair{0, 35}, std::pair{1, 19}}) {
        PVTPref::SetTabSize(tabSize);
        DragTestWindow* a = WindowWithTabs(QRect(100, 100, 640, 400), 2);
        PVTWinDragIcon* drag = StartDrag(a->Panel(), 0);
        ASSERT_TRUE(drag);
        EXPECT_EQ(drag->size(), QSize(145, height)) << tabSize;
        ASSERT_TRUE(drag->ImgBG());
        EXPECT_EQ(drag->ImgBG()->Height(), tabSize ? 20 : 36);
        EXPECT_EQ(drag->ImageOffset(), QPoint(-5, -1));
        const QImage shot = drag->grab().toImage();
        EXPECT_EQ(drag->ImageOffset(), QPoint(-4, -1));
        EXPECT_FALSE(shot.isNull());
        DragOver(drag, a->Panel(), 0);
        Drop(drag);
        a->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Where windows cannot follow the pointer the tab rides a system drag; the runner stands in for
// QDrag::exec and sends the drag events a window would get.
class PVTWinDragIconSystemDragTest : public PVTWinDragIconTest {
protected:
    void SetUp() override {
        PVTWinDragIconTest::SetUp();
        KiriTabDragging::SetFollowPointerForTesting(0);
    }

    static void Send(QWidget* window, QEvent::Type type, const QPoint& pos, const QMimeData* data, bool* accepted) {
        QWindow* handle = window->windowHandle();
        ASSERT_NE(handle, nullptr);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &e);
            if (accepted) *accepted = e.isAccepted();
        } else if (type == QEvent::DragMove) {
            QDragMoveEvent e(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &e);
            if (accepted) *accepted = e.isAccepted();
        } else {
            QDropEvent e(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &e);
            if (accepted) *accepted = e.isAccepted();
        }
    }
    // The runner a test puts in goes with it.
    ScopedHook<&PVTWinDragIcon::SetSystemDragRunnerForTesting> m_runner;
};

TEST_F(PVTWinDragIconSystemDragTest, DropsIntoTheStripUnderTheDropOrIntoANewWindow) {
    DragTestWindow* a = WindowWithTabs(QRect(100, 100, 640, 400), 3);
    DragTestWindow* b = WindowWithTabs(QRect(800, 100, 640, 400), 2);
    const std::vector<PVTItemPtr> aTabs = DragTabsOf(a->Panel());
    const std::vector<PVTItemPtr> bTabs = DragTabsOf(b->Panel());
    bool moveAccepted = false;
    bool dropAccepted = false;
    int gapDuringDrag = -2;
    PVTWinDragIcon::SetSystemDragRunnerForTesting([&](QDrag& drag) {
        ASSERT_TRUE(drag.mimeData()->hasFormat(PVTWinDragIcon::SystemDragMimeType()));
        // The drag window's left edge at x 160 of b's strip (the grab point is 20, 10).
        const QPoint at(180, 10);
        Send(b, QEvent::DragEnter, at, drag.mimeData(), nullptr);
        Send(b, QEvent::DragMove, at, drag.mimeData(), &moveAccepted);
        gapDuringDrag = b->Panel()->WhiteSpaceIndex();
        Send(b, QEvent::Drop, at, drag.mimeData(), &dropAccepted);
    });
    StartDrag(a->Panel(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(moveAccepted);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(gapDuringDrag, 1);
    EXPECT_EQ(DragTabsOf(b->Panel()), (std::vector<PVTItemPtr>{bTabs[0], aTabs[1], bTabs[1]}));
    EXPECT_EQ(a->Panel()->Count(), 2);
    EXPECT_EQ(PVTWinDragIcon::Current(), nullptr);

    // Data of another drag is left alone; a drag that ends over no picture window opens one.
    int gapForForeign = -2;
    int gapForOurs = -2;
    PVTWinDragIcon::SetSystemDragRunnerForTesting([&](QDrag& drag) {
        QMimeData foreign;
        foreign.setData(PVTWinDragIcon::SystemDragMimeType(), QByteArray("another"));
        Send(a, QEvent::DragEnter, QPoint(40, 10), &foreign, nullptr);
        gapForForeign = a->Panel()->WhiteSpaceIndex();
        Send(a, QEvent::DragMove, QPoint(40, 10), drag.mimeData(), nullptr);
        gapForOurs = a->Panel()->WhiteSpaceIndex();
    });
    const PVTItemPtr leaving = DragTabsOf(a->Panel())[0];
    StartDrag(a->Panel(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gapForForeign, -1);
    EXPECT_EQ(gapForOurs, 0);
    ASSERT_EQ(Made.size(), 1u);
    ASSERT_TRUE(Made[0]);
    EXPECT_EQ(DragTabsOf(Made[0]->Panel()), std::vector<PVTItemPtr>{leaving});
    EXPECT_EQ(a->Panel()->Count(), 1);
    EXPECT_EQ(a->Panel()->WhiteSpaceIndex(), -1);
}

// ---- One drag with the real pointer: X under Xvfb, pressed and moved by xdotool.

bool RunXdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

QStringList XdotoolArgs(std::initializer_list<int> numbers, const QString& verb) {
    QStringList out{verb};
    for (int n : numbers) out << QString::number(n);
    return out;
}

TEST_F(PVTWinDragIconTest, TearsOffATabWithTheRealPointerUnderXvfb) {
#if TAVRA_TEST_TSAN
    // The drag runs on the main thread only; under the thread sanitizer this would only watch
    // the X platform plugin's own reader thread.
    GTEST_SKIP() << "main-thread drag: not run under the thread sanitizer";
#endif
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        // The suite runs offscreen; this case runs again in a child on its own X server.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        QString self = QCoreApplication::applicationFilePath();
        self.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        StartUnderXvfb(child, QLatin1Char('\'') + self +
                                  QStringLiteral("' --gtest_filter=PVTWinDragIconTest.TearsOffATabWithTheRealPointerUnderXvfb"));
        if (!child.waitForFinished(90000)) {
            child.kill();
            child.waitForFinished();
            FAIL() << "the run under Xvfb did not end";
        }
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    // The real pointer and the real clock here.
    InputState::Install(nullptr);
    Clock::Install(nullptr);
    DragTestWindow* a = MakeWindow(QRect(100, 100, 640, 400));
    for (int i = 0; i < 2; ++i) a->Panel()->AddItem(PVTDB::NewPVTItem(FolderItem(), MakePicture(8, 6, Qt::darkCyan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a));
    QTRY_COMPARE_WITH_TIMEOUT(a->Panel()->GetItemLeft(1), 155, 5000);
    const PVTItemPtr moving = DragTabsOf(a->Panel())[1];

    const QPoint press = a->Panel()->mapToGlobal(QPoint(155 + 40, 12));
    ASSERT_TRUE(RunXdotool(XdotoolArgs({press.x(), press.y()}, QStringLiteral("mousemove"))));
    ASSERT_TRUE(RunXdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(a->Panel()->MouseWatcher()->IsWatching(), 5000);
    ASSERT_TRUE(RunXdotool(XdotoolArgs({press.x() + 12, press.y() + 6}, QStringLiteral("mousemove"))));
    QTRY_VERIFY_WITH_TIMEOUT(PVTWinDragIcon::Current() && PVTWinDragIcon::Current()->isVisible(), 5000);
    QPointer<PVTWinDragIcon> drag = PVTWinDragIcon::Current();
    EXPECT_EQ(drag->Item(), moving);
    // Out over the empty screen: the window follows the pointer at the grab point.
    const QPoint away(1000, 650);
    ASSERT_TRUE(RunXdotool(XdotoolArgs({away.x(), away.y()}, QStringLiteral("mousemove"))));
    QTRY_COMPARE_WITH_TIMEOUT(drag->pos(), away - drag->LocalMouse(), 5000);
    EXPECT_EQ(drag->TargetPanel(), nullptr);
    ASSERT_TRUE(RunXdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(Made.size(), size_t(1), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(drag.isNull(), 5000);
    ASSERT_TRUE(Made[0]);
    EXPECT_EQ(DragTabsOf(Made[0]->Panel()), std::vector<PVTItemPtr>{moving});
    // Centred on the pointer, (680, 450) to (1319, 849), would pass the 1280 x 800 screen's right
    // and bottom edges: the window stands wholly on the screen, moved just enough.
    const QRect available = QGuiApplication::screenAt(away)->availableGeometry();
    ASSERT_LT(available.right(), 1000 - 320 + 640 - 1) << "the pointer must be near the right edge";
    ASSERT_LT(available.bottom(), 650 - 200 + 400 - 1) << "and near the bottom edge";
    const QRect frame = Made[0]->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(frame.bottomRight(), available.bottomRight());
    EXPECT_EQ(a->Panel()->Count(), 1);
}

}  // namespace
