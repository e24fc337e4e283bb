// The window base that routes the focus and the wheel to marked controls: which controls it takes
// when it opens, how far the wheel moves the bars, how Qt wheel events become whole lines (also
// over a child widget that would take the wheel itself), and the hooks' answers.
#include "controls/EventProvideWindow.h"

#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "controls/DefaultKeyAccepter.h"
#include "controls/DefaultScrollBar.h"
#include "controls/DefaultWheelAccepter.h"

namespace {

class KeyWidget : public QWidget, public DefaultKeyAccepter {
public:
    using QWidget::QWidget;
};
// A marked object that is not a widget: it cannot take the focus.
class KeyObject : public QObject, public DefaultKeyAccepter {
public:
    using QObject::QObject;
};
// Marked for the wheel but not a scroll bar.
class WheelWidget : public QWidget, public DefaultWheelAccepter {
public:
    using QWidget::QWidget;
};

struct WheelCall {
    int32_t x, y, deltaX, deltaY;
};

class RecordingWindow : public EventProvideWindow {
public:
    int opens = 0;
    QScrollBar* barSeenAtOpen = nullptr;
    std::vector<QPoint> presses;
    std::vector<WheelCall> wheels;
    bool answer = false;

protected:
    void Open() override {
        ++opens;
        barSeenAtOpen = DefaultScrollY();
    }
    bool MouseDown(int32_t x, int32_t y) override {
        presses.emplace_back(x, y);
        return answer;
    }
    bool MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY) override {
        wheels.push_back({x, y, deltaX, deltaY});
        return answer;
    }
};

enum class Kind { KeyWidget, KeyObject, PlainWidget, WheelBar, PlainBar, WheelWidget, OwnWindow };

struct Made {
    Kind kind;
    QSize size;
    int parent = -1;  // index of an earlier made control to nest in; -1 the window
};

struct CollectCase {
    std::string name;
    std::vector<Made> controls;
    int key, x, y;  // indexes of the expected defaults, -1 none
};

QObject* MakeControl(const Made& made, QObject* parent) {
    QWidget* widgetParent = qobject_cast<QWidget*>(parent);
    QWidget* widget = nullptr;
    switch (made.kind) {
    case Kind::KeyObject:
        return new KeyObject(parent);
    case Kind::KeyWidget:
        widget = new KeyWidget(widgetParent);
        break;
    case Kind::PlainWidget:
        widget = new QWidget(widgetParent);
        break;
    case Kind::WheelBar:
        widget = new DefaultScrollBar(widgetParent);
        break;
    case Kind::PlainBar:
        widget = new QScrollBar(widgetParent);
        break;
    case Kind::WheelWidget:
        widget = new WheelWidget(widgetParent);
        break;
    case Kind::OwnWindow:
        // A palette of the window: a window of its own with the window as its parent.
        widget = new QWidget(widgetParent, Qt::Tool);
        break;
    }
    widget->setGeometry(QRect(QPoint(0, 0), made.size));
    return widget;
}

TEST(EventProvideWindow, OpenTakesTheLastMarkedControlOfEachKind) {
    const QSize any(40, 40), wide(100, 16), tall(16, 100);
    const CollectCase cases[] = {
        {"no markers", {{Kind::PlainWidget, any}, {Kind::PlainBar, wide}, {Kind::PlainBar, tall}}, -1, -1, -1},
        {"last key accepter wins; a marked non-widget is ignored",
         {{Kind::KeyWidget, any}, {Kind::PlainWidget, any}, {Kind::KeyWidget, any}, {Kind::KeyObject, any}},
         2, -1, -1},
        {"a nested key accepter counts", {{Kind::PlainWidget, any}, {Kind::KeyWidget, any, 0}}, 1, -1, -1},
        {"a square bar is vertical", {{Kind::WheelBar, QSize(16, 16)}}, -1, -1, 0},
        {"by shape, last of each orientation",
         {{Kind::WheelBar, wide}, {Kind::WheelBar, tall}, {Kind::WheelBar, QSize(120, 16)}, {Kind::WheelBar, QSize(16, 120)}},
         -1, 2, 3},
        {"a horizontal-orientation bar that is taller than wide is the vertical one",
         {{Kind::WheelBar, QSize(16, 17)}}, -1, -1, 0},
        {"unmarked bars and marked non-bars are ignored",
         {{Kind::PlainBar, tall}, {Kind::WheelWidget, tall}, {Kind::PlainBar, wide}, {Kind::WheelWidget, wide}},
         -1, -1, -1},
        {"marked controls of a window of its own inside it are not the window's",
         {{Kind::KeyWidget, any}, {Kind::WheelBar, tall}, {Kind::OwnWindow, any}, {Kind::KeyWidget, any, 2},
          {Kind::WheelBar, QSize(16, 120), 2}, {Kind::WheelBar, wide, 2}},
         0, -1, 1},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow window;
        window.resize(300, 200);
        std::vector<QObject*> made;
        for (const Made& m : c.controls)
            made.push_back(MakeControl(m, m.parent < 0 ? static_cast<QObject*>(&window) : made[size_t(m.parent)]));
        window.show();
        auto expected = [&made](int index) { return index < 0 ? nullptr : made[size_t(index)]; };
        EXPECT_EQ(window.DefaultKeyControl(), expected(c.key));
        EXPECT_EQ(window.DefaultScrollX(), expected(c.x));
        EXPECT_EQ(window.DefaultScrollY(), expected(c.y));
        // The hook runs once, after the collection.
        EXPECT_EQ(window.opens, 1);
        EXPECT_EQ(window.barSeenAtOpen, expected(c.y));
        window.hide();
        window.show();
        EXPECT_EQ(window.opens, 1);
    }
}

// A 300 × 200 window with a vertical and a horizontal DefaultScrollBar and a plain bar, all over
// 0..1000 at 500 with line step 20, and a button that would take the wheel itself.
class WheelWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    // A new window, so that no wheel remainder carries over.
    void Build() {
        owner = std::make_unique<RecordingWindow>();
        RecordingWindow& w = *owner;
        w.resize(300, 200);
        barY = new DefaultScrollBar(Qt::Vertical, &w);
        barY->setGeometry(284, 0, 16, 184);
        barX = new DefaultScrollBar(Qt::Horizontal, &w);
        barX->setGeometry(0, 184, 284, 16);
        plain = new QScrollBar(Qt::Vertical, &w);
        plain->setGeometry(0, 0, 16, 150);
        button = new QPushButton(QStringLiteral("ボタン"), &w);
        button->setGeometry(40, 40, 80, 24);
        for (QScrollBar* bar : {static_cast<QScrollBar*>(barY), static_cast<QScrollBar*>(barX), plain}) {
            bar->setRange(0, 1000);
            bar->setSingleStep(20);
            bar->setValue(500);
            QObject::connect(bar, &QScrollBar::valueChanged, &w,
                             [this, bar](int) { moves.push_back(bar == barY ? 'Y' : bar == barX ? 'X' : 'P'); });
        }
        w.show();
        moves.clear();
    }
    // A wheel event sent to the widget at (10, 5) of it.
    static void Wheel(QWidget* to, QPoint angle, QPoint pixels = QPoint()) {
        QWheelEvent event(QPointF(10, 5), to->mapToGlobal(QPointF(10, 5)), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(to, &event);
    }
    RecordingWindow& window() { return *owner; }

    std::unique_ptr<RecordingWindow> owner;
    DefaultScrollBar* barY = nullptr;
    DefaultScrollBar* barX = nullptr;
    QScrollBar* plain = nullptr;
    QPushButton* button = nullptr;
    std::string moves;
};

TEST_F(WheelWindowTest, DeltasMoveTheBarsByLineSteps) {
    struct Case {
        int32_t deltaX, deltaY;
        int x, y;
        std::string moves;
    };
    const Case cases[] = {
        {0, 3, 500, 560, "Y"},     {0, -1, 500, 480, "Y"},  {3, 0, 560, 500, "X"},
        {-1, 2, 480, 540, "YX"},   {0, 100, 500, 1000, "Y"}, {-2000000000, 0, 0, 500, "X"},
        {0, 0, 500, 500, ""},
    };
    for (const bool answer : {false, true}) {
        window().answer = answer;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "answer " << answer << ", delta " << c.deltaX << "," << c.deltaY);
            barX->setValue(500);
            barY->setValue(500);
            moves.clear();
            window().wheels.clear();
            // The hook's answer comes back and never undoes the movement.
            EXPECT_EQ(window().Event_MouseWheel(7, 8, c.deltaX, c.deltaY), answer);
            EXPECT_EQ(barX->value(), c.x);
            EXPECT_EQ(barY->value(), c.y);
            EXPECT_EQ(plain->value(), 500);
            EXPECT_EQ(moves, c.moves);
            ASSERT_EQ(window().wheels.size(), 1u);
            EXPECT_EQ(window().wheels[0].x, 7);
            EXPECT_EQ(window().wheels[0].deltaX, c.deltaX);
            EXPECT_EQ(window().wheels[0].deltaY, c.deltaY);
        }
    }
}

TEST_F(WheelWindowTest, WheelEventsBecomeWholeLinesTowardsTheUserPositive) {
    struct Step {
        QPoint angle, pixels;
        int32_t deltaX, deltaY;  // expected lines; 0, 0: no call
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"three notches towards the user", {{{0, -360}, {}, 0, 3}}},
        {"one notch away", {{{0, 120}, {}, 0, -1}}},
        {"half notches add up", {{{0, -60}, {}, 0, 0}, {{0, -60}, {}, 0, 1}, {{0, -60}, {}, 0, 0}, {{0, 60}, {}, 0, 0}}},
        {"a notch and a half keeps the half", {{{0, -180}, {}, 0, 1}, {{0, -60}, {}, 0, 1}}},
        {"to the right is positive", {{{-120, 0}, {}, 1, 0}, {{240, -120}, {}, -2, 1}}},
        {"touchpad pixels over the line step", {{{0, -36}, {0, -30}, 0, 1}, {{0, -36}, {0, -30}, 0, 2}, {{0, 5}, {0, 4}, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh window, so no remainder leaks between cases.
        Build();
        for (const Step& s : c.steps) {
            const int x0 = barX->value(), y0 = barY->value();
            window().wheels.clear();
            // Over the button, which would scroll nothing but take the event.
            Wheel(button, s.angle, s.pixels);
            if (s.deltaX == 0 && s.deltaY == 0) {
                EXPECT_TRUE(window().wheels.empty());
            } else {
                ASSERT_EQ(window().wheels.size(), 1u);
                EXPECT_EQ(window().wheels[0].deltaX, s.deltaX);
                EXPECT_EQ(window().wheels[0].deltaY, s.deltaY);
                // Window coordinates of the pointer.
                EXPECT_EQ(QPoint(window().wheels[0].x, window().wheels[0].y), QPoint(50, 45));
            }
            EXPECT_EQ(barX->value(), x0 + 20 * s.deltaX);
            EXPECT_EQ(barY->value(), y0 + 20 * s.deltaY);
        }
    }
}

TEST_F(WheelWindowTest, TheWheelOverAnyChildMovesOnlyTheDefaultBars) {
    // Over the plain bar, which would scroll itself.
    Wheel(plain, QPoint(0, -120));
    EXPECT_EQ(plain->value(), 500);
    EXPECT_EQ(barY->value(), 520);
    // Over the default bar itself: one move, not its own plus the window's.
    Wheel(barY, QPoint(0, -120));
    EXPECT_EQ(barY->value(), 540);
    // A child made after the opening is watched too.
    auto* late = new QWidget(&window());
    auto* lateChild = new QPushButton(late);
    Wheel(lateChild, QPoint(0, -120));
    EXPECT_EQ(barY->value(), 560);
    // The window's own surface.
    Wheel(&window(), QPoint(0, 240));
    EXPECT_EQ(barY->value(), 520);
    // A window of its own below this one (a menu, a tool window) keeps its wheel.
    auto* tool = new QWidget(&window(), Qt::Tool);
    tool->resize(50, 50);
    Wheel(tool, QPoint(0, -120));
    EXPECT_EQ(barY->value(), 520);
    EXPECT_EQ(moves, "YYYY");
}

TEST_F(WheelWindowTest, ABarMadeAfterTheOpeningIsNotMoved) {
    auto* late = new DefaultScrollBar(Qt::Vertical, &window());
    late->setGeometry(260, 0, 16, 150);
    late->setRange(0, 1000);
    late->setSingleStep(20);
    late->setValue(500);
    Wheel(button, QPoint(0, -240));
    EXPECT_EQ(late->value(), 500);
    EXPECT_EQ(barY->value(), 540);
    EXPECT_EQ(window().DefaultScrollY(), barY);
}

TEST(EventProvideWindow, APressOnTheSurfaceFocusesTheLastKeyAccepter) {
    RecordingWindow window;
    window.resize(300, 200);
    auto* first = new KeyWidget(&window);
    first->setGeometry(0, 0, 100, 100);
    auto* field = new QPushButton(QStringLiteral("押す"), &window);
    field->setGeometry(110, 0, 80, 24);
    auto* second = new KeyWidget(&window);
    second->setGeometry(200, 0, 100, 100);
    window.show();
    field->setFocus();
    ASSERT_EQ(window.focusWidget(), field);
    for (const bool answer : {false, true}) {
        window.answer = answer;
        window.presses.clear();
        field->setFocus();
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 150));
        EXPECT_EQ(window.focusWidget(), second);
        ASSERT_EQ(window.presses.size(), 1u);
        EXPECT_EQ(window.presses[0], QPoint(150, 150));
        EXPECT_EQ(window.Event_MouseDown(1, 2), answer);
    }
}

TEST(EventProvideWindow, WithoutMarkersOnlyTheHooksRun) {
    RecordingWindow window;
    auto* field = new QPushButton(&window);
    window.show();
    field->setFocus();
    EXPECT_EQ(window.opens, 1);
    EXPECT_FALSE(window.Event_MouseDown(3, 4));
    EXPECT_EQ(window.focusWidget(), field);
    EXPECT_FALSE(window.Event_MouseWheel(3, 4, 1, 1));
    ASSERT_EQ(window.wheels.size(), 1u);
    EXPECT_EQ(window.presses.size(), 1u);
    // The base class alone answers false.
    EventProvideWindow plainWindow;
    plainWindow.show();
    EXPECT_FALSE(plainWindow.Event_MouseDown(0, 0));
    EXPECT_FALSE(plainWindow.Event_MouseWheel(0, 0, 0, 1));
}

}  // namespace
