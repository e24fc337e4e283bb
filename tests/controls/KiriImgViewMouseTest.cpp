// The picture view under the mouse (QTest on the offscreen platform, keys and button from a fake
// InputState): selecting, resizing by a side or corner, squares with Shift, moving, scrolling and
// zooming by hand, size labels, presses the owner takes, the cursor, and what the view leaves to
// its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QSpontaneKeyEvent>

#include <cmath>

#include "controls/KiriImgView.h"
#include "framework/InputState.h"
#include "framework/Picture.h"

namespace {

using Coodinates::sRect;
using ImgViewCursor = KiriImgView::CursorKind;

// Plays the view's owner: TakePress claims presses, and Answer is what a size label's question
// returns, 0 meaning no new size. The other members record what the view asked for.
class MouseProbeView : public KiriImgView {
public:
    using KiriImgView::SelSizeArea;
    // A null Graphics is a request to repaint and a real one is the drawing itself; counting just
    // the former lets a test compare requests with the paints that follow.
    void Redraw(Graphics* g = nullptr) override {
        if (!g) ++RepaintRequests;
        KiriImgView::Redraw(g);
    }
    bool TakePress = false;
    int32_t Answer = 0;
    QStringList Asked;
    QList<int32_t> AskedValues;
    int RepaintRequests = 0;

protected:
    bool MouseDown(int32_t, int32_t) override { return TakePress; }
    int32_t InputValue(const QString& name, int32_t value) override {
        Asked << name;
        AskedValues << value;
        return Answer;
    }
};

// The window around the view: it receives what the view leaves alone.
class MouseRecordingWindow : public QWidget {
public:
    int Wheels = 0;
    int Keys = 0;

protected:
    // Qt passes an ignored wheel or key event on to the parent widget, so a count here shows that
    // the view did not accept the event.
    void wheelEvent(QWheelEvent* e) override {
        ++Wheels;
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override {
        ++Keys;
        e->accept();
    }
};

class KiriImgViewMouse : public ::testing::Test {
protected:
    void SetUp() override {
        Window.resize(500, 400);
        View = new MouseProbeView;
        View->setParent(&Window);
        View->setGeometry(0, 0, 500, 400);
        // A picture of the view's size fits at factor 1, so view and picture coordinates are the
        // same in the tests that keep it.
        UsePicture(500, 400);
        Window.move(40, 40);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    void UsePicture(int w, int h) {
        View->SetImage(Picture::New(w, h));
        View->SetScalAuto(1.0);
    }
    void Point(QPoint p) { Keys.SetPointerPosition(View->mapToGlobal(p)); }
    // The fake state is set before the event is sent, so a handler that reads pointer or buttons
    // from InputState finds what the event describes. Release clears the button first for the same
    // reason.
    void Press(QPoint p) {
        Point(p);
        Keys.SetMouseButtons(Qt::LeftButton);
        QTest::mousePress(View, Qt::LeftButton, {}, p);
    }
    void Drag(QPoint p) {
        Point(p);
        QTest::mouseMove(View, p);
    }
    void Release(QPoint p) {
        Point(p);
        Keys.SetMouseButtons(Qt::NoButton);
        QTest::mouseRelease(View, Qt::LeftButton, {}, p);
    }
    void Gesture(QPoint from, QPoint to) {
        Press(from);
        Drag(to);
        Release(to);
    }
    void Click(QPoint p) {
        Press(p);
        Release(p);
    }
    ImgViewCursor CursorAt(QPoint p) {
        Point(p);
        View->UpdateCursor();
        return View->MouseCursorKind();
    }

    // Declared first, so the fake input state is in place before the view is built and outlasts
    // it; Window, as the parent, deletes View.
    ScopedFakeInputState Keys;
    MouseRecordingWindow Window;
    MouseProbeView* View = nullptr;
};

TEST_F(KiriImgViewMouse, ClickLeavesAnEmptySelectionAndTwoSelChanged) {
    View->GuideX = View->GuideY = 12;
    QSignalSpy changed(View, &KiriImgView::SelChanged);
    Click({200, 210});
    EXPECT_EQ(View->SelectionRect, (sRect{200, 210, 0, 0}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(View->GuideX, -1);
    EXPECT_EQ(View->GuideY, -1);

    // A one-pixel wobble collapses too; a selection thin in one direction only stays.
    Gesture({200, 200}, {201, 201});
    EXPECT_EQ(View->SelectionRect, (sRect{200, 200, 0, 0}));
    Gesture({200, 200}, {201, 250});
    EXPECT_EQ(View->SelectionRect, (sRect{200, 200, 1, 50}));

    // Dragged beyond the picture's right edge, a new selection ends at that edge.
    Gesture({300, 100}, {700, 150});
    EXPECT_EQ(View->SelectionRect, (sRect{300, 100, 200, 50}));
}

TEST_F(KiriImgViewMouse, SidesAndCornersResizeFromTheirAnchor) {
    View->SelectionRect = {100, 100, 50, 30};
    QSignalSpy changed(View, &KiriImgView::SelChanged);
    // The left band reaches far below the selection.
    Gesture({101, 230}, {80, 230});
    // The side goes to the pointer itself, with no allowance for the grab at 101 instead of 100.
    // The right side at 150 is the anchor, so the width is 150 - 80 = 70.
    EXPECT_EQ(View->SelectionRect, (sRect{80, 100, 70, 30}));
    EXPECT_EQ(changed.count(), 3);
    // Past the anchor the rectangle turns over.
    Gesture({81, 230}, {170, 230});
    // 170 lies beyond the anchor at 150, so the anchor becomes the left side and the width is 20.
    EXPECT_EQ(View->SelectionRect, (sRect{150, 100, 20, 30}));
    // Top-left corner with the bottom-right corner fixed.
    View->SelectionRect = {100, 100, 50, 30};
    Gesture({99, 102}, {60, 70});
    EXPECT_EQ(View->SelectionRect, (sRect{60, 70, 90, 60}));
    // Bottom side: only the height.
    View->SelectionRect = {100, 100, 50, 30};
    Gesture({400, 131}, {10, 160});
    EXPECT_EQ(View->SelectionRect, (sRect{100, 100, 50, 60}));
}

TEST_F(KiriImgViewMouse, ShiftMakesSquaresBySignedSmallerSide) {
    struct Case {
        QPoint to;
        sRect expected;
    };
    Keys.SetModifiers(Qt::ShiftModifier);
    // Of the two signed distances the smaller one sets both sides. (160, 170) is -40 and -30 away,
    // so the square is 40 wide; (240, 170) is 40 and -30 away, so -30 wins and the square grows up
    // and to the left, away from the pointer's x.
    for (const Case& c : {Case{{240, 230}, {200, 200, 30, 30}}, Case{{160, 170}, {160, 160, 40, 40}},
                          Case{{240, 170}, {170, 170, 30, 30}}}) {
        SCOPED_TRACE(testing::Message() << c.to.x() << "," << c.to.y());
        // The previous square has a corner at (200, 200), which the next press would take hold of
        // instead of starting a new selection.
        View->SelectNone();
        Gesture({200, 200}, c.to);
        EXPECT_EQ(View->SelectionRect, c.expected);
    }
    // A side drag ignores Shift.
    View->SelectionRect = {100, 100, 50, 30};
    Gesture({150, 115}, {180, 140});
    EXPECT_EQ(View->SelectionRect, (sRect{100, 100, 80, 30}));
}

TEST_F(KiriImgViewMouse, MovesStopAtTheBorder) {
    View->SelectionRect = {100, 100, 50, 30};
    QSignalSpy changed(View, &KiriImgView::SelChanged);
    Press({120, 110});
    EXPECT_EQ(View->CurrentDragMode(), KiriImgView::DragMoveSelection);
    Drag({-500, -500});
    EXPECT_EQ(View->SelectionRect, (sRect{0, 0, 50, 30}));
    Drag({2000, 2000});
    EXPECT_EQ(View->SelectionRect, (sRect{450, 370, 50, 30}));
    // The move is worked out from the press, not from the last position, so being held at the
    // border leaves nothing behind: 10 and 5 pixels from (120, 110) give (110, 105).
    Release({130, 115});
    EXPECT_EQ(View->SelectionRect, (sRect{110, 105, 50, 30}));
    EXPECT_EQ(changed.count(), 0);

    View->SelectionRect = {0, 100, 500, 30};
    Gesture({250, 110}, {300, 150});
    EXPECT_EQ(View->SelectionRect, (sRect{0, 140, 500, 30}));
}

TEST_F(KiriImgViewMouse, ZoomClicksStepByFifthsAndHalvesAndNeverReachZero) {
    struct Case {
        double from;
        bool in;
        double to;
    };
    Keys.SetKeyDown(Qt::Key_Space, true);
    // Below 1 the steps are multiples of 0.2, above it multiples of 0.5, and 1.0 goes down to 0.5,
    // not to 0.8. Between steps the next one in the click's direction is taken: 0.33 goes in to
    // 0.4 and out to 0.2.
    for (const Case& c : {Case{0.8, true, 1.0}, Case{1.0, true, 1.5}, Case{1.0, false, 0.5}, Case{0.5, false, 0.4},
                          Case{0.33, true, 0.4}, Case{0.33, false, 0.2}, Case{2.0, false, 1.5},
                          // A factor that misses a step only by rounding still moves a whole step.
                          Case{std::nextafter(1.0, 2.0), false, 0.5}, Case{std::nextafter(0.4, 0.0), true, 0.6},
                          Case{std::nextafter(1.0, 0.0), true, 1.5},
                          // 0 would leave no picture to show: the factor stays.
                          Case{0.2, false, 0.2}}) {
        SCOPED_TRACE(testing::Message() << c.from << (c.in ? " in" : " out"));
        Keys.SetModifiers(c.in ? Qt::ControlModifier : Qt::ControlModifier | Qt::AltModifier);
        View->SetScale(c.from);
        Click({250, 200});
        EXPECT_NEAR(View->Scale(), c.to, 1e-12);
        EXPECT_EQ(View->CurrentDragMode(), c.in ? KiriImgView::DragZoomIn : KiriImgView::DragZoomOut);
    }
    // The press ends at once: a drag after it changes nothing.
    View->SelectNone();
    Press({100, 100});
    Drag({200, 200});
    Release({200, 200});
    EXPECT_EQ(View->SelectionRect, sRect{});
}

TEST_F(KiriImgViewMouse, HandScrollFollowsThePointerWithinTheLimits) {
    UsePicture(1000, 800);
    // UsePicture fitted the picture at 0.5, where nothing overhangs; at 1.0 the limits are 250 and
    // 200. The offset runs against the pointer, so a drag of 50 pixels to the left scrolls by +50.
    View->SetScale(1.0);
    Keys.SetKeyDown(Qt::Key_Space, true);
    EXPECT_EQ(CursorAt({200, 200}), ImgViewCursor::HandOpen);
    Press({200, 200});
    EXPECT_EQ(View->MouseCursorKind(), ImgViewCursor::HandClosed);
    Drag({150, 180});
    EXPECT_EQ(View->ScrollX(), 50);
    EXPECT_EQ(View->ScrollY(), 20);
    Drag({-1000, -1000});
    Release({-1000, -1000});
    EXPECT_EQ(View->ScrollX(), 250);
    EXPECT_EQ(View->ScrollY(), 200);

    UsePicture(100, 100);
    Gesture({200, 200}, {100, 50});
    EXPECT_EQ(View->ScrollX(), 0);
    EXPECT_EQ(View->ScrollY(), 0);
}

TEST_F(KiriImgViewMouse, PressThreePixelsInsideTheLeftSideMovesUnderTheLeftRightArrow) {
    View->SelectionRect = {100, 100, 200, 100};
    EXPECT_EQ(CursorAt({103, 150}), ImgViewCursor::ArrowEastWest);
    Press({103, 150});
    EXPECT_EQ(View->CurrentDragMode(), KiriImgView::DragMoveSelection);
    Drag({113, 150});
    Release({113, 150});
    // The whole selection shifts by 10 and stays 200 wide. A resize would have put the left side
    // at 113 and left a width of 187.
    EXPECT_EQ(View->SelectionRect, (sRect{110, 100, 200, 100}));
}

TEST_F(KiriImgViewMouse, CursorsByPlaceAndKeysAssignedOnlyOnChange) {
    View->SelectionRect = {100, 100, 200, 100};
    struct Case {
        QPoint at;
        Qt::KeyboardModifiers mods;
        bool space;
        ImgViewCursor kind;
    };
    // The selection spans (100, 100) to (300, 200), so (101, 99) and (300, 100) are corners, (200,
    // 102) is the top side and (200, 85) falls in the width label above it. Space gives the hand
    // outside the selection too, and the modifiers then choose a magnifier.
    for (const Case& c : {Case{{250, 150}, {}, false, ImgViewCursor::HandOpen}, Case{{400, 300}, {}, false, ImgViewCursor::CrossHair},
                          Case{{101, 99}, {}, false, ImgViewCursor::ArrowNorthwestSoutheast},
                          Case{{300, 100}, {}, false, ImgViewCursor::ArrowNortheastSouthwest},
                          Case{{200, 102}, {}, false, ImgViewCursor::ArrowNorthSouth}, Case{{200, 85}, {}, false, ImgViewCursor::FingerPointer},
                          Case{{400, 300}, {}, true, ImgViewCursor::HandOpen},
                          Case{{400, 300}, Qt::ControlModifier, true, ImgViewCursor::MagnifyLarger},
                          Case{{400, 300}, Qt::ControlModifier | Qt::AltModifier, true, ImgViewCursor::MagnifySmaller}}) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        Keys.SetModifiers(c.mods);
        Keys.SetKeyDown(Qt::Key_Space, c.space);
        EXPECT_EQ(CursorAt(c.at), c.kind);
    }
    // The last row leaves Space, Control and Alt down, and with them the click below would zoom
    // instead of asking for the width.
    Keys.Reset();
    // The width label over a narrow selection's side band: the arrow shows, a press asks the width.
    View->SelectionRect = {100, 100, 20, 30};
    EXPECT_EQ(CursorAt({101, 85}), ImgViewCursor::ArrowEastWest);
    Click({101, 85});
    EXPECT_EQ(View->Asked, QStringList{QStringLiteral("w")});

    // The cursor in force here is not the cross hair, so the first of the three places assigns it
    // and the other two leave it alone.
    const int64_t before = View->CursorAssignments();
    CursorAt({400, 300});
    CursorAt({401, 301});
    CursorAt({402, 300});
    EXPECT_EQ(View->CursorAssignments(), before + 1);

    View->SetImage(nullptr);
    EXPECT_EQ(CursorAt({0, 0}), ImgViewCursor::StandardPointer);
}

TEST_F(KiriImgViewMouse, SizeLabelsAskTheOwnerAndClipToThePicture) {
    View->SelectionRect = {100, 100, 50, 30};
    QSignalSpy changed(View, &KiriImgView::SelChanged);
    View->Answer = 80;
    // (125, 85) is in the width label, (95, 75, 60, 20). At a width of 80 the label is centred on
    // 140 and starts at 110, so the same point hits it again further down.
    Click({125, 85});
    EXPECT_EQ(View->CurrentDragMode(), KiriImgView::DragSizeInput);
    EXPECT_EQ(View->SelectionRect, (sRect{100, 100, 80, 30}));
    // From the top at 100 the picture has 400 - 100 = 300 rows left, so an answer of 500 is cut to
    // that.
    View->Answer = 500;
    Click({50, 115});
    EXPECT_EQ(View->SelectionRect, (sRect{100, 100, 80, 300}));
    View->Answer = 0;
    Click({125, 85});
    EXPECT_EQ(View->SelectionRect, (sRect{100, 100, 80, 300}));
    EXPECT_EQ(View->Asked, (QStringList{QStringLiteral("w"), QStringLiteral("h"), QStringLiteral("w")}));
    EXPECT_EQ(View->AskedValues, (QList<int32_t>{50, 30, 80}));
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(KiriImgViewMouse, APressTheOwnerTakesRepaintsNothing) {
    // Paints still pending from showing the window are delivered before the counter is connected,
    // or they would be counted against the press.
    QCoreApplication::processEvents();
    View->TakePress = true;
    View->SelectionRect = {100, 100, 50, 30};
    QSignalSpy drags(View, &KiriImgView::MouseDrag);
    QSignalSpy ups(View, &KiriImgView::MouseUp);
    QSignalSpy changed(View, &KiriImgView::SelChanged);
    int paints = 0;
    QObject::connect(View, &KiriImgView::Paint, [&paints](Graphics&) { ++paints; });
    const int64_t cursors = View->CursorAssignments();
    Press({120, 110});
    EXPECT_EQ(View->CurrentDragMode(), KiriImgView::DragByOwner);
    Drag({220, 230});
    Release({221, 231});
    QCoreApplication::processEvents();
    ASSERT_EQ(drags.count(), 1);
    EXPECT_EQ(drags[0][0].toInt(), 220);
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups[0][1].toInt(), 231);
    // The counter is not reset after SetUp, so 0 also means that setting the picture and the fit
    // made no such request.
    EXPECT_EQ(View->RepaintRequests, 0);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(View->CursorAssignments(), cursors);
    EXPECT_EQ(View->SelectionRect, (sRect{100, 100, 50, 30}));
    EXPECT_EQ(View->CurrentDragMode(), KiriImgView::DragSelect);

    // A gesture of the view's own asks for repaints, folded by Qt into paints.
    View->TakePress = false;
    Gesture({300, 300}, {350, 340});
    EXPECT_GE(View->RepaintRequests, 2);
    // Paints arrive through the event loop, so it has to run before they are counted. Updates that
    // gather in the meantime are merged, hence fewer paints than requests.
    QTest::qWait(50);
    EXPECT_GE(paints, 1);
    EXPECT_LT(paints, View->RepaintRequests);
}

TEST_F(KiriImgViewMouse, WheelAndKeysReachTheWindow) {
    View->setFocus();
    QTest::keyClick(View, Qt::Key_Left);
    EXPECT_EQ(Window.Keys, 1);
    const QPointF local(100, 100);
    // As the window system delivers it: spontaneous, so Qt hands it on while it is ignored.
    QWheelEvent wheel(local, View->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify is called directly because sendEvent would clear the spontaneous mark set above.
    QApplication::instance()->notify(View, &wheel);
    EXPECT_EQ(Window.Wheels, 1);
}

}  // namespace
