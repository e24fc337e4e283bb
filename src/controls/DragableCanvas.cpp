/*
 * Follows a press on the control and moves the control or its window with the pointer. The press
 * records the grabbed point and asks Event_MouseDown whether to follow; moves then go to DragTo,
 * which waits for the dead zone to be left and either places the target itself or hands the move
 * to the window system. The release ends the following.
 */
#include "controls/DragableCanvas.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>

#include "foundation/Math.h"

namespace {
// A press wanders this far on both axes before it counts as a drag.
constexpr double kDragableCanvasDeadZone = 2;
}  // namespace

DragableCanvas::DragableCanvas(QWidget* parent) : QWidget(parent) {}

DragableCanvas::~DragableCanvas() = default;

bool DragableCanvas::Event_MouseDown(int32_t x, int32_t y) { return MouseDownHandler && MouseDownHandler(x, y); }

bool DragableCanvas::WindowMovesBySystem() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void DragableCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    MouseX = at.x();
    MouseY = at.y();
    IsDragStarted = false;
    m_systemMove = false;
    m_following = Event_MouseDown(at.x(), at.y());
    event->accept();
}

void DragableCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_following || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    DragTo(at.x(), at.y());
}

void DragableCanvas::DragTo(int32_t x, int32_t y) {
    if (!IsDragStarted) {
        // For a press at (10, 10), (12, 8) is still inside and (13, 10) starts the drag. Once
        // started, the zone is not tested again, so the pointer can return to the start point.
        if (std::abs(double(x) - MouseX) <= kDragableCanvasDeadZone &&
            std::abs(double(y) - MouseY) <= kDragableCanvasDeadZone) {
            return;
        }
        IsDragStarted = true;
    }
    if (m_systemMove) return;
    QWidget* moving = ShouldMoveWindow ? window() : this;
    if (ShouldMoveWindow && WindowMovesBySystem()) {
        QWindow* handle = moving->windowHandle();
        // With no handle or a refused move, the code below places the window instead, and the next
        // step asks again.
        if (handle && handle->startSystemMove()) {
            // The window system follows the pointer from here; this press sees no more drags.
            m_systemMove = true;
            emit MouseDrag(x, y);
            return;
        }
    }
    // The edge moves by the pointer's distance from the grabbed point (both in control
    // coordinates, so the same in any other).
    const QPoint old = moving->pos();
    // With the left edge at 100 and the grab at x 10, a pointer at x 25 gives 25 + 100 - 10 = 115,
    // which brings the grabbed point back under the pointer; a DragMaxX of 110 would stop it at
    // 110.
    const int32_t left = Math::Between(x + old.x() - MouseX, DragMinX, DragMaxX);
    const int32_t top = Math::Between(y + old.y() - MouseY, DragMinY, DragMaxY);
    const bool moved = (!IsLockX && left != old.x()) || (!IsLockY && top != old.y());
    moving->move(IsLockX ? old.x() : left, IsLockY ? old.y() : top);
    if (moved) emit MouseDrag(x, y);
}

void DragableCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_following) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // IsDragStarted is left as it is until the next press, so a MouseUp handler can still tell a
    // drag from a click through IsDragging().
    m_following = false;
    const QPoint at = event->position().toPoint();
    emit MouseUp(at.x(), at.y());
}
