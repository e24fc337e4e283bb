// The bar under Qt's own events on the offscreen platform, with a fake InputState: clicks,
// close boxes, hover, drags that open the drag window, drags over the bar and drops, and the
// input it leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "TabBarFixture.h"
#include "controls/KiriTabDragging.h"
#include "framework/InputState.h"
#include "platform/WindowOrder.h"

namespace {

// Gives the first drag window that is visible, or null, which the tests read as "no drag has
// begun". The visibility check matters because a closed window stays among the top-level widgets
// until its deferred deletion has run.
KiriTabDragging* tabOpenDragWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<KiriTabDragging*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// A pointer move with the left button held (QTest's move carries no buttons on every platform).
void tabDragTo(QWidget* w, const QPoint& p) {
    // A move has no button that changes, so the first button argument is NoButton and the held one
    // goes into the second. sendEvent delivers at once, so whatever the move opens can be checked
    // on the next line.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Each test gets a new bar with three tabs. The positions used below follow from tabs 120 wide,
// 121 apart: tab 1 starts at x = 122 and tab 2 at 243, so 170 and 200 both lie on tab 1, and 500
// lies beside them all.
class KiriTabBarMouse : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no test sends input to a window
    // that never appeared.
    void SetUp() override {
        w.Fill(3);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Window.get()));
    }
    KiriTabBar& bar() { return w.bar(); }
    // Looks the tab up again on each call, so it follows removals; i must be below the current tab
    // count.
    KiriTabItem* tab(int i) { return bar().GetTabArr()[size_t(i)]; }

    // Declared before the window on purpose: members are built in this order and destroyed in
    // reverse, so the fake input is in place for the window's whole life.
    ScopedFakeInputState input;
    TabBarWindow<> w{573, 23, true};
};

TEST_F(KiriTabBarMouse, AClickSelectsOnReleaseNotOnPress) {
    QSignalSpy changed(&bar(), &KiriTabBar::TabChanged);
    QTest::mousePress(&bar(), Qt::LeftButton, {}, QPoint(170, 10));
    EXPECT_EQ(bar().CrIndex(), 0);
    // One pixel off the press, which is still a click: a drag needs three.
    QTest::mouseRelease(&bar(), Qt::LeftButton, {}, QPoint(171, 10));
    EXPECT_EQ(bar().CrIndex(), 1);
    EXPECT_EQ(changed.count(), 1);
}

// Both points are on tab 1, 130 on its close box and 200 off it, so it is the box that must see
// both press and release, not merely the tab.
TEST_F(KiriTabBarMouse, CloseBoxPressReleasedElsewhereRemovesNothing) {
    QTest::mousePress(&bar(), Qt::LeftButton, {}, QPoint(122 + 8, 10));
    QTest::mouseRelease(&bar(), Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(bar().TabCount(), 3);
    QTest::mouseClick(&bar(), Qt::LeftButton, {}, QPoint(122 + 8, 10));
    EXPECT_EQ(bar().TabCount(), 2) << "pressed and released on the close box";
}

TEST_F(KiriTabBarMouse, APressBesideTheItemsIsRefused) {
    QSignalSpy changed(&bar(), &KiriTabBar::TabChanged);
    // Built by hand because the accepted flag must be read back after delivery, which
    // QTest::mousePress does not allow.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 10), QPointF(bar().mapToGlobal(QPoint(500, 10))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar(), &press);
    EXPECT_FALSE(press.isAccepted());
    // The pointer now goes onto tab 1 with the button held and is released there. As the press was
    // refused, this must neither start a drag nor count as a click.
    tabDragTo(&bar(), QPoint(170, 10));
    QTest::mouseRelease(&bar(), Qt::LeftButton, {}, QPoint(170, 10));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tabOpenDragWindow(), nullptr);
}

TEST_F(KiriTabBarMouse, HoverSetsTheCloseBoxState) {
    QTest::mouseMove(&bar(), QPoint(122 + 8, 10));
    EXPECT_TRUE(tab(1)->IsCloseBoxFocused);
    QTest::mouseMove(&bar(), QPoint(200, 10));
    EXPECT_FALSE(tab(1)->IsCloseBoxFocused);
    QTest::mouseMove(&bar(), QPoint(243 + 8, 10));
    EXPECT_TRUE(tab(2)->IsCloseBoxFocused);
    // Jumps from tab 2's close box straight to tab 0, with no move over the rest of tab 2, so the
    // flag has to be cleared on a tab that gets no further move itself.
    QTest::mouseMove(&bar(), QPoint(10, 10));
    EXPECT_FALSE(tab(2)->IsCloseBoxFocused) << "left for another tab";
    SaveControlScreen(w.Shown(), QStringLiteral("tabbar_plain.png"));
}

TEST_F(KiriTabBarMouse, AThreePixelDragOpensTheDragWindowOverTheTab) {
    const QPoint origin = bar().mapToGlobal(QPoint(0, 0));
    // The fake state and the Qt events have to agree: the events drive the bar, while the drag
    // window's tick comes without an event and goes by the fake's button and pointer.
    input.SetMouseButtons(Qt::LeftButton);
    input.SetPointerPosition(origin + QPoint(160, 10));
    QTest::mousePress(&bar(), Qt::LeftButton, {}, QPoint(160, 10));
    tabDragTo(&bar(), QPoint(162, 10));
    EXPECT_EQ(tabOpenDragWindow(), nullptr) << "2 pixels are no drag";
    // Set before the move, because the drag window opens while that move is being delivered.
    input.SetPointerPosition(origin + QPoint(163, 10));
    tabDragTo(&bar(), QPoint(163, 10));
    KiriTabDragging* drag = tabOpenDragWindow();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->geometry(), QRect(origin + QPoint(122, 0), QSize(120, 20)));
    // Qt keeps a window's opacity in whole 255ths: 0.85 * 255 = 216.75 comes back as, say, 216/255
    // = 0.847, hence the tolerance of one step.
    EXPECT_NEAR(drag->windowOpacity(), 0.85, 1.0 / 255);
    EXPECT_FALSE(tab(1)->Visible);
    EXPECT_EQ(drag->TimerCheckCursor().interval(), 100);
    ASSERT_TRUE(drag->Backdrop());
    // Samples the middle column near the bottom of the 120 x 20 picture. The expected colour
    // follows the tab's own selected state, so the check holds whether or not the tab is the
    // current one.
    EXPECT_EQ(drag->Backdrop()->Image().pixel(60, 18), tab(1)->IsSelected ? 0xFFFFFFFFu : 0xFFF0F0F0u);

    // Turns null when the window is deleted; the plain pointer would dangle and could not be
    // tested.
    QPointer<KiriTabDragging> guard(drag);
    QTest::mouseRelease(&bar(), Qt::LeftButton, {}, QPoint(163, 10));
    EXPECT_TRUE(tab(1)->Visible);
    input.SetMouseButtons(Qt::NoButton);
    // Runs the tick by hand instead of waiting 100 ms for the timer. The button must already be up
    // in the fake, since this is the tick that ends the drag.
    drag->TimerCheckCursor_Action();
    // Deferred deletions normally wait for the event loop, which the test does not return to, so
    // they are carried out here. After this line drag must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the window closes and goes after the release";
    EXPECT_EQ(bar().TabCount(), 3);
}

TEST_F(KiriTabBarMouse, ASynthesizedDragOverTheTabsSwitchesTabs) {
    // Qt offers drag events only to widgets that accept drops.
    bar().setAcceptDrops(true);
    QMimeData data;
    data.setText(QStringLiteral("x"));
    QDragEnterEvent enter(QPoint(30, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(bar().CrIndex(), 0);
    for (int x : {150, 300}) {
        QDragMoveEvent move(QPoint(x, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar(), &move);
        // Compares the bar with its own hit test at 150 and 300; the fixed index after the loop
        // makes sure that the two are not wrong together.
        EXPECT_EQ(bar().CrIndex(), bar().TabIndexAtPoint(x));
    }
    EXPECT_EQ(bar().CrIndex(), 2);
}

TEST_F(KiriTabBarMouse, ADropOnATabRaisesDropObjectWithItsIndex) {
    bar().setAcceptDrops(true);
    QSignalSpy dropped(&bar(), &KiriTabBar::DropObject);
    QMimeData data;
    data.setText(QStringLiteral("x"));
    // As in a real drag, the drag enters the bar before it drops (Qt routes a drop only then).
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar(), &enter);
    QDropEvent onTab(QPointF(150, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar(), &onTab);
    ASSERT_EQ(dropped.count(), 1);
    // x = 150 lies on tab 1, which spans 122 to 241.
    EXPECT_EQ(dropped.at(0).at(1).toInt(), 1);
    EXPECT_EQ(bar().CrIndex(), 1);
    QDropEvent onAddTab(QPointF(bar().SysTabs()[0]->Left + 5, 10), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&bar(), &onAddTab);
    QDropEvent beside(QPointF(560, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar(), &beside);
    EXPECT_EQ(dropped.count(), 1);
}

TEST_F(KiriTabBarMouse, WheelAndKeysChangeNothing) {
    QSignalSpy changed(&bar(), &KiriTabBar::TabChanged);
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Delete, Qt::Key_W}) QTest::keyClick(&bar(), Qt::Key(key));
    QTest::keyClick(&bar(), Qt::Key_W, Qt::ControlModifier);
    // An angle of -120 is one notch down, with the pointer over tab 1 while tab 0 is current, so a
    // bar that reacted would show it.
    QWheelEvent wheel(QPointF(150, 10), QPointF(bar().mapToGlobal(QPoint(150, 10))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar(), &wheel);
    EXPECT_EQ(bar().CrIndex(), 0);
    EXPECT_EQ(bar().TabCount(), 3);
    // Right followed by Left could end at tab 0 again; the signal count catches such a round trip.
    EXPECT_EQ(changed.count(), 0);
}

// A whole drag between two windows: press, drag, ticks of the drag window, release over the
// other window's second tab; the bar reports the tear-off into that bar at index 1 and moves
// nothing itself (the folder window's own tests cover the move).
void tabDragBetweenWindows(FakeInputState& input) {
    WindowOrder::Install();
    TabBarWindow<> a(573, 23), b(573, 23);
    a.Fill(3);
    b.Fill(2);
    a.Show(QPoint(50, 50));
    b.Show(QPoint(300, 400));
    // A failed assertion leaves only this helper, not the calling test, so callers should do
    // nothing after it that relies on its success.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.Window.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.Window.get()));
    // Sets the stacking outright, as b was shown last.
    WindowOrder::BringToFront(a.Window.get());
    QSignalSpy torn(&a.bar(), TearoffSignal());
    KiriTabItem* moving = a.bar().GetTabArr()[1];

    const QPoint aOrigin = a.bar().mapToGlobal(QPoint(0, 0));
    input.SetMouseButtons(Qt::LeftButton);
    input.SetPointerPosition(aOrigin + QPoint(160, 10));
    QTest::mousePress(&a.bar(), Qt::LeftButton, {}, QPoint(160, 10));
    input.SetPointerPosition(aOrigin + QPoint(170, 12));
    tabDragTo(&a.bar(), QPoint(170, 12));
    KiriTabDragging* drag = tabOpenDragWindow();
    ASSERT_NE(drag, nullptr);
    QPointer<KiriTabDragging> guard(drag);

    const QPoint bOrigin = b.bar().mapToGlobal(QPoint(0, 0));
    // The bar is 23 high, so y = 30 is past its lower edge, while x = 130 falls within the second
    // tab's 122 to 241.
    input.SetPointerPosition(bOrigin + QPoint(130, 30));  // below b's second tab, inside its window
    drag->TimerCheckCursor_Action();
    EXPECT_EQ(drag->ViewMode(), 1);
    input.SetMouseButtons(Qt::NoButton);
    // The release goes to a's bar, which had the press, at the last place it saw the pointer; that
    // the pointer is really over b is known from the fake alone.
    QTest::mouseRelease(&a.bar(), Qt::LeftButton, {}, QPoint(170, 12));
    drag->TimerCheckCursor_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // Must hold before the arguments are read, since at(0) needs a recorded signal.
    ASSERT_EQ(torn.count(), 1);
    EXPECT_EQ(torn.at(0).at(0).value<KiriTabItem*>(), moving);
    EXPECT_EQ(torn.at(0).at(1).toInt(), 1);
    EXPECT_EQ(torn.at(0).at(2).value<KiriTabBar*>(), &b.bar());
    EXPECT_EQ(torn.at(0).at(3).toInt(), 1);
    EXPECT_EQ(a.bar().TabCount(), 3);
    EXPECT_EQ(b.bar().TabCount(), 2);
}

TEST(KiriTabDragWindows, DragsATabIntoAnotherWindow) {
    ScopedFakeInputState input;
    tabDragBetweenWindows(input);
}

// On the xcb platform the drag runs directly. Elsewhere the test starts its own program again for
// this one test; the child finds itself on xcb and passes over this branch, so it starts no
// further child.
TEST(KiriTabDragWindows, DragsATabBetweenTwoWindowsOnX) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run under Xvfb to include this test)";
        // The suite runs offscreen; the same drag runs again in a child on the X display.
        QProcess child;
        // Starts from the whole environment so that DISPLAY reaches the child; only the platform
        // is replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        // The filter must match this test's name exactly. After a rename it would select nothing,
        // and gtest by default exits with 0 for an empty run.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KiriTabDragWindows.DragsATabBetweenTwoWindowsOnX")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return;
    }
    ScopedFakeInputState input;
    tabDragBetweenWindows(input);
}

TEST(KiriTabDragWindows, ClosingTheSourceWindowEndsTheDragWithNothing) {
    ScopedFakeInputState input;
    WindowOrder::Install();
    TabBarWindow<> a(573, 23, true);
    a.Fill(3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.Window.get()));
    QSignalSpy torn(&a.bar(), TearoffSignal());
    QSignalSpy reordered(&a.bar(), &KiriTabBar::TabReordered);
    const QPoint origin = a.bar().mapToGlobal(QPoint(0, 0));
    input.SetMouseButtons(Qt::LeftButton);
    input.SetPointerPosition(origin + QPoint(40, 10));
    QTest::mousePress(&a.bar(), Qt::LeftButton, {}, QPoint(40, 10));
    tabDragTo(&a.bar(), QPoint(50, 10));
    KiriTabDragging* drag = tabOpenDragWindow();
    ASSERT_NE(drag, nullptr);
    QPointer<KiriTabDragging> guard(drag);
    // Closed in mid-drag, and no mouse release follows: only the tick below, with the button up
    // and the pointer moved far off, can end the drag. It must then delete the drag window and
    // report neither a tear-off nor a reorder.
    a.Window->close();
    input.SetPointerPosition(QPoint(1500, 900));
    input.SetMouseButtons(Qt::NoButton);
    drag->TimerCheckCursor_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(torn.count(), 0);
    EXPECT_EQ(reordered.count(), 0);
}

}  // namespace
