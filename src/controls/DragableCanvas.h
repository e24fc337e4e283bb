#pragma once
// A control the user drags: a press and a drag of more than 2 pixels on either axis moves the
// control inside its parent or, with ShouldMoveWindow, its whole window on the screen, with each
// axis lockable and clamped to DragMin..DragMax (a minimum above the maximum wins). The grabbed
// point stays under the pointer. Limits are in the coordinates of what moves: the parent's for
// the control, the screen's for the window.
//
// Event_MouseDown is asked at each press (an owner may set locks and limits there); only when it
// answers true are the drag and the release of that press followed. A subclass overrides it; an
// owner that places a plain canvas sets MouseDownHandler instead (none: presses are not followed). MouseDrag is raised only
// after a drag step really moved something (a locked axis or a clamp that leaves the position
// as it was raises none); MouseUp at the release of a followed press.
//
// Where windows cannot be placed by the program (Wayland), a window drag hands the move to the
// window system (QWindow::startSystemMove) as soon as it leaves the dead zone; the system move
// knows no limits or locks. MouseDrag is raised once when it begins. Main thread only.
#include <QWidget>

#include <cstdint>
#include <functional>

class DragableCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DragableCanvas(QWidget* parent = nullptr);
    ~DragableCanvas() override;

    bool ShouldMoveWindow = false;
    bool IsLockX = false;
    bool IsLockY = false;
    int32_t DragMinX = 0;
    int32_t DragMinY = 0;
    int32_t DragMaxX = 32000;
    int32_t DragMaxY = 32000;
    // What the default Event_MouseDown answers with (control coordinates of the press).
    std::function<bool(int32_t x, int32_t y)> MouseDownHandler;

    bool IsDragging() const { return IsDragStarted; }

signals:
    // Control coordinates of the pointer.
    void MouseDrag(int32_t x, int32_t y);
    void MouseUp(int32_t x, int32_t y);

protected:
    // The press at (x, y), control coordinates; true follows the drag. By default the
    // MouseDownHandler's answer, false without one.
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    // Whether a window drag must go through the window system (true on Wayland).
    virtual bool WindowMovesBySystem() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The press point in control coordinates.
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    bool IsDragStarted = false;

private:
    void DragTo(int32_t x, int32_t y);

    bool m_following = false;
    bool m_systemMove = false;
};
