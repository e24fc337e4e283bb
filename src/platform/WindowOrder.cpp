/*
 * Keeps a front-to-back list of the program's top-level windows and answers questions about it. An
 * event filter on the application sees show, activate, hide and close events and moves or drops
 * the window concerned; the free functions read or change the same list. One lazily made filter
 * object holds that list, so a call before Install() works on it too, but events feed it only
 * after Install(). Entries are guarded pointers that turn null when a window is destroyed, and the
 * readers purge those before they count or index.
 */
#include "platform/WindowOrder.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// Windows that a user never thinks of as "a window in front": they take no part in the order.
bool windowOrderCounts(const QWidget* w) {
    // The application-wide filter sees child widgets as well, and isWindow() is what keeps buttons
    // and panels out of the order.
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

class WindowOrderFilter : public QObject {
public:
    std::vector<QPointer<QWidget>> Order;  // front first

    void Compact() {
        Order.erase(std::remove_if(Order.begin(), Order.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }),
                    Order.end());
    }
    void Remove(QWidget* w) {
        Order.erase(std::remove_if(Order.begin(), Order.end(),
                                   [w](const QPointer<QWidget>& p) { return p.isNull() || p.data() == w; }),
                    Order.end());
    }
    // Removing first keeps the window from appearing twice: with A, B, C in the list, Front(C)
    // gives C, A, B.
    void Front(QWidget* w) {
        Remove(w);
        Order.insert(Order.begin(), QPointer<QWidget>(w));
    }

protected:
    // The filter runs before the window handles the event. At the Close of a visible window
    // nothing leaves yet; the Hide that follows an accepted close removes it. The result is false
    // on every path, so the event still reaches its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::Hide:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // The static_cast below is valid only for widgets, and the application filter also
        // receives events of other objects.
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!windowOrderCounts(w)) return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
            Front(w);
            break;
        default:
            // A close that is refused keeps the window shown: only a hidden window leaves.
            if (event->type() == QEvent::Hide || !w->isVisible()) Remove(w);
            break;
        }
        return false;
    }
};

WindowOrderFilter* windowOrderFilter = nullptr;

WindowOrderFilter& windowOrderState() {
    if (!windowOrderFilter) windowOrderFilter = new WindowOrderFilter;
    return *windowOrderFilter;
}

}  // namespace

namespace WindowOrder {

void Install() {
    if (IsInstalled() || !qApp) return;
    WindowOrderFilter& state = windowOrderState();
    state.setParent(qApp);
    // The application deletes the filter as its child, so the global pointer must be cleared or
    // later calls would use a dead object. The next call then makes a new, uninstalled filter.
    QObject::connect(qApp, &QObject::destroyed, [] { windowOrderFilter = nullptr; });
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && windowOrderCounts(w)) state.Order.emplace_back(w);
    qApp->installEventFilter(&state);
}

// A filter made by an earlier query has no parent and so does not count as installed. Without an
// application both sides of the comparison can be null, which the last test turns into false.
bool IsInstalled() { return windowOrderFilter && windowOrderFilter->parent() == qApp && qApp; }

int WindowCount() {
    WindowOrderFilter& state = windowOrderState();
    state.Compact();
    return int(state.Order.size());
}

QWidget* Window(int index) {
    WindowOrderFilter& state = windowOrderState();
    // Purging first makes the index count live windows only: with A, a destroyed window and B,
    // index 1 gives B.
    state.Compact();
    if (index < 0 || index >= int(state.Order.size())) return nullptr;
    return state.Order[size_t(index)];
}

std::vector<QWidget*> Windows() {
    WindowOrderFilter& state = windowOrderState();
    state.Compact();
    std::vector<QWidget*> out;
    out.reserve(state.Order.size());
    for (const auto& p : state.Order) out.push_back(p);
    return out;
}

void BringToFront(QWidget* window) {
    if (window) windowOrderState().Front(window);
}

void Remove(QWidget* window) {
    if (window) windowOrderState().Remove(window);
}

void ResetForTesting() { windowOrderState().Order.clear(); }

}  // namespace WindowOrder
