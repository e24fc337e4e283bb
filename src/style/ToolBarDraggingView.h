#pragma once
// The tool bar view with its drag handling: a press on an item that moves more than 2 pixels
// hides the item and hands it to a ToolBarItemWinDragging, which follows the pointer and reports
// back here: moves over the bar reorder the item among its neighbours, leaving the bar puts it
// last, a release on the bar shows it where the moves put it and a release off the bar removes
// it with its item file. A drag that ends either way has the store save the order at once.
//
// Where windows cannot be placed or the pointer read (Wayland), the item travels in a system
// drag (QDrag) with its drag picture instead; that drag's enter, moves, leave and end give the
// same reports.
//
// The item is shared by every folder window's bar: whenever a drag ends without its reports
// (the drag window could not start, or lost its view), the item is shown again and every bar
// redrawn. Main thread only.
#include <QPointer>

#include <cstdint>

#include "style/ToolBarItemWinDragging.h"
#include "style/ToolBarView.h"

class QMimeData;

class ToolBarDraggingView : public ToolBarView {
    Q_OBJECT
public:
    explicit ToolBarDraggingView(QWidget* parent = nullptr);
    ~ToolBarDraggingView() override;

    // A move with the button held after a press on an item: starts the drag beyond 2 pixels.
    void MouseDrag(int32_t x, int32_t y) override;
    // A move while dragging: the hidden item is marked while the pointer is over its own place.
    void MouseMoved(int32_t x, int32_t y) override;

    // The drag's reports, positions in view pixels.
    virtual void DraggingItemEnter(const ToolBarItemPtr& item);
    virtual void DraggingItemMove(const ToolBarItemPtr& item, int32_t x, int32_t y);
    virtual void DraggingItemExit(const ToolBarItemPtr& item);
    virtual void DraggingItemDropIn(const ToolBarItemPtr& item, int32_t x, int32_t y);
    virtual void DraggingItemDropOut(const ToolBarItemPtr& item);
    // The drag ended without a report: the item shows again on every bar and the view is idle.
    void DraggingItemLost(const ToolBarItemPtr& item);

    // The drag window of the current or last drag while it exists (tests step it by hand).
    ToolBarItemWinDragging* DragWindow() const { return m_dragWindow.data(); }

    // False where windows cannot be placed or the global pointer read (Wayland). Tests may force
    // the answer (-1 restores detection).
    static bool CanFollowPointer();
    static void SetFollowPointerForTesting(int answer);
    // The MIME type of the system drag that carries an item (this process only).
    static constexpr const char* kCarriedMimeType = "application/x-tavra-toolbar-item";

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Carries the focused item in a system drag until it ends.
    void carryInSystemDrag(const ToolBarItemPtr& item);
    bool isCarriedDrag(const QMimeData* mime) const;

    QPointer<ToolBarItemWinDragging> m_dragWindow;
    // The item a system drag carries, whether the pointer is over the bar, and whether the bar
    // took the drop.
    ToolBarItemPtr m_carried;
    bool m_carriedOnView = false;
    bool m_carriedDropped = false;
    int32_t m_carriedLastX = -1;
};
