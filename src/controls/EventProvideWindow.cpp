/*
 * Finds a window's default key widget and scroll bars when it opens, then steers presses and wheel
 * turns to them. Wheel events arrive by two ways, wheelEvent for the window's own surface and
 * eventFilter for its descendants; both meet in RouteWheel, which gets whole lines from WheelLines
 * and passes them to Event_MouseWheel. The unspent remainders belong to the window, not to the
 * widget under the pointer, so a slow turn keeps counting when the pointer crosses into another
 * widget.
 */
#include "controls/EventProvideWindow.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

#include "controls/DefaultKeyAccepter.h"
#include "controls/DefaultWheelAccepter.h"

namespace {
// One notch of a standard wheel, in eighths of a degree.
constexpr int kProvideWindowNotch = 120;

// value + lines × step, kept inside int so that a wild delta cannot wrap around.
int ProvideWindowMoved(int value, int32_t lines, int step) {
    // The product of two 32-bit values plus a third fits in 64 bits, so only the narrowing back to
    // int needs the clamp.
    const int64_t moved = int64_t(value) + int64_t(lines) * int64_t(step);
    return int(std::clamp<int64_t>(moved, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

EventProvideWindow::EventProvideWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

EventProvideWindow::~EventProvideWindow() = default;

void EventProvideWindow::Event_Open() {
    // Set first, so that a show event arriving while Open runs does not start a second opening.
    m_opened = true;
    const QList<QObject*> controls = findChildren<QObject*>();
    // Widgets of windows of their own below this one (palettes, dialogs) belong to those windows.
    for (QObject* control : controls) {
        auto* widget = qobject_cast<QWidget*>(control);
        if (widget && dynamic_cast<DefaultKeyAccepter*>(control) && IsInWindow(widget)) DefAcc_Key = widget;
    }
    for (QObject* control : controls) {
        auto* bar = qobject_cast<QScrollBar*>(control);
        if (!bar || !dynamic_cast<DefaultWheelAccepter*>(control) || !IsInWindow(bar)) continue;
        // The bar's size at this moment decides, not its orientation property: 200 by 16 is
        // horizontal, 16 by 200 vertical. A bar needs its proportions before the window opens.
        if (bar->height() < bar->width())
            DefAcc_ScrollX = bar;
        else
            DefAcc_ScrollY = bar;
    }
    // Covers the descendants that exist by now; those that Open creates are caught by childEvent
    // and by the filter's ChildAdded branch.
    WatchWheel(this);
    Open();
}

bool EventProvideWindow::Event_MouseDown(int32_t x, int32_t y) {
    if (DefAcc_Key) DefAcc_Key->setFocus(Qt::MouseFocusReason);
    return MouseDown(x, y);
}

bool EventProvideWindow::Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY) {
    if (DefAcc_ScrollY)
        DefAcc_ScrollY->setValue(ProvideWindowMoved(DefAcc_ScrollY->value(), deltaY, DefAcc_ScrollY->singleStep()));
    if (DefAcc_ScrollX)
        DefAcc_ScrollX->setValue(ProvideWindowMoved(DefAcc_ScrollX->value(), deltaX, DefAcc_ScrollX->singleStep()));
    return MouseWheel(x, y, deltaX, deltaY);
}

bool EventProvideWindow::MouseDown(int32_t, int32_t) { return false; }

bool EventProvideWindow::MouseWheel(int32_t, int32_t, int32_t, int32_t) { return false; }

void EventProvideWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_opened) Event_Open();
}

void EventProvideWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    event->setAccepted(Event_MouseDown(at.x(), at.y()));
}

void EventProvideWindow::wheelEvent(QWheelEvent* event) { RouteWheel(*event, this); }

void EventProvideWindow::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A child is announced before it is fully made; the filter needs only its QObject part.
    if (event->added() && event->child()) WatchWheel(event->child());
}

bool EventProvideWindow::eventFilter(QObject* watched, QEvent* event) {
    // A grandchild is announced to its own parent, not to this window, so childEvent alone would
    // miss it. The answer false lets that parent handle the event too.
    if (event->type() == QEvent::ChildAdded) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child()) WatchWheel(child);
        return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || !IsInWindow(receiver)) return false;
    RouteWheel(*static_cast<QWheelEvent*>(event), receiver);
    // Taken: the widget under the pointer must not scroll itself as well.
    return true;
}

// Walks the whole object tree below the object. The window itself gets no filter, since its own
// childEvent and wheelEvent already see those events.
void EventProvideWindow::WatchWheel(QObject* object) {
    // Installing again replaces the earlier installation, so a subtree seen twice is harmless.
    if (object != this) object->installEventFilter(this);
    for (QObject* child : object->children()) WatchWheel(child);
}

bool EventProvideWindow::IsInWindow(const QWidget* widget) const {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        // Tested before isWindow, because this object is usually a window itself and would
        // otherwise be refused.
        if (at == this) return true;
        if (at->isWindow()) return false;
    }
    return false;
}

QPoint EventProvideWindow::WheelLines(const QWheelEvent& event) {
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull()) {
        if (event.phase() == Qt::ScrollBegin) m_pixelRest = QPoint();
        m_pixelRest -= pixels;
        const int lineHeight = std::max(1, fontMetrics().height());
        const int stepX = DefAcc_ScrollX && DefAcc_ScrollX->singleStep() > 0 ? DefAcc_ScrollX->singleStep() : lineHeight;
        const int stepY = DefAcc_ScrollY && DefAcc_ScrollY->singleStep() > 0 ? DefAcc_ScrollY->singleStep() : lineHeight;
        // Division cuts towards zero and the remainder keeps its sign: with a step of 20, a pixel
        // delta of -50 makes the rest 50, which gives 2 lines and leaves 10.
        const QPoint lines(m_pixelRest.x() / stepX, m_pixelRest.y() / stepY);
        m_pixelRest -= QPoint(lines.x() * stepX, lines.y() * stepY);
        return lines;
    }
    // Subtracted because Qt counts turns away from the user as positive. Three deltas of 40 bring
    // the rest to -40, -80 and -120; only the third yields a line, -1, and leaves 0.
    m_angleRest -= event.angleDelta();
    // Integer division: QPoint's own operator/ rounds, and would spend more than a notch holds.
    const QPoint lines(m_angleRest.x() / kProvideWindowNotch, m_angleRest.y() / kProvideWindowNotch);
    m_angleRest -= lines * kProvideWindowNotch;
    return lines;
}

void EventProvideWindow::RouteWheel(QWheelEvent& event, QWidget* receiver) {
    // Accepted even when no whole line comes out, or Qt would offer the partial turn to the parent
    // widget as well.
    event.accept();
    const QPoint lines = WheelLines(event);
    if (lines.isNull()) return;
    // The event's position is relative to its receiver. mapTo needs this window to be an ancestor
    // of the receiver, which the filter's IsInWindow check has established.
    const QPoint at = receiver == this ? event.position().toPoint()
                                       : receiver->mapTo(this, event.position().toPoint());
    Event_MouseWheel(at.x(), at.y(), lines.x(), lines.y());
}
