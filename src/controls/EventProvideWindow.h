#pragma once
// A window base that gives two gestures a default target: a press on the window's own surface
// moves the key focus to its DefaultKeyAccepter widget, and the mouse wheel moves its
// DefaultWheelAccepter scroll bars (the picture window's two DefaultScrollBars). The defaults are
// found once, when the window opens (first show, or Event_Open called before it); widgets added
// later are not looked at again, so a bar made after the opening never follows the wheel.
//
// Qt hands the wheel to the widget under the pointer, and most widgets take it; so the window
// watches the wheel on all its descendants (those of other windows, such as menus, excepted) and
// takes it from them: anywhere in the window the wheel goes to the default bars, then to the
// MouseWheel hook. Deltas are whole lines, positive when the wheel turns towards the user
// (deltaY) or to the right (deltaX): a wheel notch of 120 eighths of a degree is one line, a
// touchpad's pixels are counted in the bar's line step; what is left over is kept for the next
// event, so slow turns and small swipes still add up.
//
// Subclasses keep every gesture through the hooks Open, MouseDown and MouseWheel, which run after
// the routing; a hook's answer never undoes the bars' movement. Main thread only.
#include <QPoint>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <cstdint>

class EventProvideWindow : public QWidget {
    Q_OBJECT
public:
    explicit EventProvideWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~EventProvideWindow() override;

    // Collects the default controls among the descendants that lie in this window, not in a
    // window of their own below it (the last of each kind in creation order wins; a square bar is
    // the vertical one), then runs Open. A kind that is not found
    // keeps what an earlier call found.
    void Event_Open();
    // A press at (x, y), window coordinates: focuses the key accepter, answers the MouseDown hook.
    bool Event_MouseDown(int32_t x, int32_t y);
    // Moves the vertical bar by deltaY and then the horizontal one by deltaX line steps, and
    // answers the MouseWheel hook with the same values. The bars clamp to their own range.
    bool Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);

    QWidget* DefaultKeyControl() const { return DefAcc_Key; }
    QScrollBar* DefaultScrollX() const { return DefAcc_ScrollX; }
    QScrollBar* DefaultScrollY() const { return DefAcc_ScrollY; }

protected:
    // Hooks for subclasses; an unhandled press or wheel answers false.
    virtual void Open() {}
    virtual bool MouseDown(int32_t x, int32_t y);
    virtual bool MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);

    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches the wheel of the object and everything below it.
    void WatchWheel(QObject* object);
    // Whether the widget lies in this window (not in a window of its own below it).
    bool IsInWindow(const QWidget* widget) const;
    // The whole lines of the event (towards the user and to the right positive); keeps the rest.
    QPoint WheelLines(const QWheelEvent& event);
    // Routes a wheel event that reached the widget (this window or one of its widgets).
    void RouteWheel(QWheelEvent& event, QWidget* receiver);

    QPointer<QWidget> DefAcc_Key;
    QPointer<QScrollBar> DefAcc_ScrollX;
    QPointer<QScrollBar> DefAcc_ScrollY;
    bool m_opened = false;
    // Eighths of a degree and touchpad pixels not yet spent on whole lines (towards-user signs).
    QPoint m_angleRest;
    QPoint m_pixelRest;
};
