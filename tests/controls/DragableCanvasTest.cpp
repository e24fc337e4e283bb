// The draggable canvas by QTest mouse on the offscreen platform: the dead zone, locks, limits,
// crossed limits, a refused press, moving the window, and a grab of a canvas at its limit.
#include "controls/DragableCanvas.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A canvas that answers its press as told and paints itself, so that a grab shows where it is.
class DragableCanvasUnderTest : public DragableCanvas {
public:
    using DragableCanvas::DragableCanvas;
    bool answer = true;
    int presses = 0;

protected:
    bool Event_MouseDown(int32_t, int32_t) override {
        ++presses;
        return answer;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x4A, 0x78, 0xC0));
        p.setPen(Qt::white);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A 400 × 300 window at (100, 100) with a 40 × 20 canvas at (50, 50).
class DragableCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        window.move(100, 100);
        canvas = new DragableCanvasUnderTest(&window);
        canvas->setGeometry(50, 50, 40, 20);
        window.show();
        drags = std::make_unique<QSignalSpy>(canvas, &DragableCanvas::MouseDrag);
        ups = std::make_unique<QSignalSpy>(canvas, &DragableCanvas::MouseUp);
    }
    // Press at (10, 10) of the canvas (the fixture's unless given), then move the pointer by each
    // step in turn (screen pixels), then release.
    void Drag(std::initializer_list<QPoint> steps, DragableCanvas* target = nullptr) {
        DragableCanvas* on = target ? target : canvas;
        QPoint pointer = on->mapToGlobal(QPoint(10, 10));
        QTest::mousePress(on, Qt::LeftButton, {}, QPoint(10, 10));
        for (const QPoint& step : steps) {
            pointer += step;
            // The events go to the pressed canvas in its own coordinates, wherever it is now.
            QTest::mouseMove(on, on->mapFromGlobal(pointer));
        }
        QTest::mouseRelease(on, Qt::LeftButton, {}, on->mapFromGlobal(pointer));
    }

    QWidget window;
    DragableCanvasUnderTest* canvas = nullptr;
    std::unique_ptr<QSignalSpy> drags;
    std::unique_ptr<QSignalSpy> ups;
};

TEST_F(DragableCanvasTest, TwoPixelsDoNotDragThreeDo) {
    struct Case {
        QPoint step;
        bool drags;
    };
    const Case cases[] = {{{2, 2}, false}, {{-2, 2}, false}, {{0, -2}, false},
                          {{3, 0}, true},  {{0, -3}, true},  {{-3, 1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step.x() << "," << c.step.y());
        canvas->move(50, 50);
        drags->clear();
        Drag({c.step});
        EXPECT_EQ(canvas->pos(), c.drags ? QPoint(50, 50) + c.step : QPoint(50, 50));
        EXPECT_EQ(drags->size(), c.drags ? 1 : 0);
        EXPECT_EQ(canvas->IsDragging(), c.drags);
        EXPECT_EQ(ups->size(), 1);
        ups->clear();
    }
    // Once out of the dead zone, small steps move as well; the grabbed point stays under the pointer.
    canvas->move(50, 50);
    drags->clear();
    Drag({{4, 0}, {1, 1}, {-2, 0}});
    EXPECT_EQ(canvas->pos(), QPoint(53, 51));
    EXPECT_EQ(drags->size(), 3);
    ASSERT_EQ(ups->size(), 1);
    EXPECT_EQ((*ups)[0][0].toInt(), 10);
    EXPECT_EQ((*ups)[0][1].toInt(), 10);
}

TEST_F(DragableCanvasTest, LocksAndClampsRaiseNoDragWhenNothingMoves) {
    struct Case {
        const char* name;
        bool lockX, lockY;
        int minX, maxX, minY, maxY;
        QPoint step;
        QPoint end;
        int drags;
    };
    const Case cases[] = {
        {"both locked", true, true, 0, 32000, 0, 32000, {20, 20}, {50, 50}, 0},
        {"x locked, horizontal drag", true, false, 0, 32000, 0, 32000, {20, 0}, {50, 50}, 0},
        {"x locked, diagonal drag", true, false, 0, 32000, 0, 32000, {20, 7}, {50, 57}, 1},
        {"y locked, vertical drag", false, true, 0, 32000, 0, 32000, {0, -9}, {50, 50}, 0},
        {"at the right limit already", false, true, 0, 50, 0, 32000, {25, 0}, {50, 50}, 0},
        {"clamped on the way", false, false, 0, 60, 0, 55, {25, 25}, {60, 55}, 1},
        // A separator whose upper limit fell below its lower one stays at the lower.
        {"minimum above maximum", false, false, 0, 32000, 100, 40, {0, -10}, {50, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->move(50, 50);
        canvas->IsLockX = c.lockX;
        canvas->IsLockY = c.lockY;
        canvas->DragMinX = c.minX;
        canvas->DragMaxX = c.maxX;
        canvas->DragMinY = c.minY;
        canvas->DragMaxY = c.maxY;
        drags->clear();
        Drag({c.step});
        EXPECT_EQ(canvas->pos(), c.end);
        EXPECT_EQ(drags->size(), c.drags);
    }
    // Pressing on at the limit: further steps that cannot move raise nothing more.
    canvas->IsLockX = canvas->IsLockY = false;
    canvas->DragMinX = canvas->DragMinY = 0;
    canvas->DragMaxX = 60;
    canvas->DragMaxY = 32000;
    canvas->move(50, 50);
    drags->clear();
    Drag({{20, 0}, {5, 0}, {5, 0}});
    EXPECT_EQ(canvas->pos(), QPoint(60, 50));
    EXPECT_EQ(drags->size(), 1);
}

TEST_F(DragableCanvasTest, RefusedPressIsNeverDragged) {
    canvas->answer = false;
    Drag({{30, 30}});
    EXPECT_EQ(canvas->presses, 1);
    EXPECT_EQ(canvas->pos(), QPoint(50, 50));
    EXPECT_EQ(drags->size(), 0);
    EXPECT_EQ(ups->size(), 0);

    // A placed canvas follows the press only when its owner's handler answers true.
    struct Case {
        const char* name;
        std::function<bool(int32_t, int32_t)> handler;
        QPoint end;
    };
    const Case cases[] = {{"no handler", nullptr, {120, 10}},
                          {"handler answers false", [](int32_t, int32_t) { return false; }, {120, 10}},
                          {"handler answers true", [](int32_t x, int32_t y) { return x == 10 && y == 10; }, {150, 40}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* plain = new DragableCanvas(&window);
        plain->setGeometry(120, 10, 30, 30);
        plain->show();
        plain->MouseDownHandler = c.handler;
        Drag({{30, 30}}, plain);
        EXPECT_EQ(plain->pos(), c.end);
        delete plain;
    }
}

TEST_F(DragableCanvasTest, WindowDragMovesTheWindowInScreenLimits) {
    canvas->ShouldMoveWindow = true;
    canvas->DragMinX = 90;
    canvas->DragMaxX = 130;
    Drag({{10, 0}, {0, 15}, {40, 0}});
    EXPECT_EQ(window.pos(), QPoint(130, 115));
    EXPECT_EQ(canvas->pos(), QPoint(50, 50));
    EXPECT_EQ(drags->size(), 3);
}

// A grab for a look by eye: build/screens/dragable_canvas_limit.png, a separator-like canvas
// locked vertically and dragged right past its limit of 200.
TEST_F(DragableCanvasTest, ScreenGrabAtTheLimit) {
    canvas->setGeometry(50, 0, 6, 300);
    canvas->IsLockY = true;
    canvas->DragMinX = 100;
    canvas->DragMaxX = 200;
    Drag({{60, 0}, {120, 40}});
    EXPECT_EQ(canvas->pos(), QPoint(200, 0));
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(202 * shot.devicePixelRatio(), 150)).rgb() & 0xFFFFFF, 0x4A78C0u);
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/dragable_canvas_limit.png")));
}

}  // namespace
