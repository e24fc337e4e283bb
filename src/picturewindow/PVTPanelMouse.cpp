// The tab strip's pointer handling (press, close box, the watcher's click and drag reports), the
// files dropped on it and its side of a tab drag.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

#include "framework/DroppedFiles.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPanelTimers.h"

// ---- Press and release ----

bool PVTPanel::Event_MouseDown(int32_t x, int32_t y) {
    const int32_t i = GetIndexByX(x);
    const PVTItemPtr item = GetItemAtIndex(i);
    if (!item) return false;
    FirstMouseX = x;
    FirstMouseY = y;
    if (PVTTabDrawer::GetAriaAtPoint(x - item->Left, y) == PVTTabDrawer::kAreaCloseBox) return true;
    // The icon or the body: the watcher tells a click from a drag.
    const QPoint global = mapToGlobal(QPoint(x, y));
    m_watcher->Start(this, global.x(), global.y());
    return false;
}

void PVTPanel::Event_MouseUp(int32_t x, int32_t y) {
    const int32_t i = GetIndexByX(x);
    if (i < 0 || i != GetIndexByX(FirstMouseX)) return;
    const PVTItemPtr item = GetItemAtIndex(i);
    if (item && PVTTabDrawer::GetAriaAtPoint(x - item->Left, y) == PVTTabDrawer::kAreaCloseBox) CloseAtIndex(i);
}

void PVTPanel::MEventUp(int32_t x, int32_t) {
    SelectAtIndex(GetIndexByX(x));
}

void PVTPanel::MEventDrag(int32_t, int32_t) {
    SetIconDragWin(FirstMouseX, FirstMouseY);
}

void PVTPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_closed) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    m_pressOnCloseBox = Event_MouseDown(p.x(), p.y());
    // A press on a tab keeps the pointer until its release, whichever way it is answered.
    if (!m_pressOnCloseBox && !m_watcher->IsWatching()) event->ignore();
}

void PVTPanel::mouseMoveEvent(QMouseEvent* event) {
    if (m_watcher->IsWatching() && event->buttons().testFlag(Qt::LeftButton)) {
        const QPoint g = event->globalPosition().toPoint();
        m_watcher->PointerMoved(g.x(), g.y());
        return;
    }
    event->ignore();
}

void PVTPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_watcher->IsWatching()) {
        m_watcher->ButtonReleased();
        return;
    }
    if (m_pressOnCloseBox) {
        m_pressOnCloseBox = false;
        const QPoint p = event->position().toPoint();
        Event_MouseUp(p.x(), p.y());
        return;
    }
    event->ignore();
}

// ---- Dropped files ----

void PVTPanel::Event_DropObject(const std::vector<FolderItem>& files) {
    for (const FolderItem& file : files) {
        if (m_closed) return;
        if (file.IsNull()) continue;
        // The open item of the file, or a new one; nothing for a file that is no picture.
        if (const PVTItemPtr item = PVTDB::NewPVTItem(file, nullptr)) AddItem(item);
    }
}

void PVTPanel::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PVTPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PVTPanel::dropEvent(QDropEvent* event) {
    const std::vector<FolderItem> files = DroppedLocalFiles(event->mimeData());
    event->acceptProposedAction();
    Event_DropObject(files);
}

// ---- Tab drags ----

void PVTPanel::SetIconDragWin(int32_t x, int32_t y) {
    const int32_t i = GetIndexByX(x);
    const PVTItemPtr item = GetItemAtIndex(i);
    if (!item) return;
    DraggableIconInex = i;
    item->ShowIconWindow(x - item->Left, y);
}

void PVTPanel::ItemDraggingStarted() {
    const PVTItemPtr item = GetItemAtIndex(DraggableIconInex);
    // Without the tab there is nothing to take out, and the selection stays as it is.
    if (!item) return;
    m_takenOut = item;
    item->ReleaseFromPanel(this);
    const int32_t a = DraggableIconInex;
    const int32_t s = SelIndex;
    if (a < s)
        SelectAtIndex(s - 1);
    else if (a == s)
        SelectAtIndex(-1);
    else
        ArrangeTabs();
}

void PVTPanel::ItemDraggingMove(int32_t x, int32_t) {
    m_dragLeft = x;
    m_haveDragLeft = true;
    const int32_t n = Count();
    int32_t gap = 0;
    if (n > 0) {
        const int32_t t = DefaultTabItemWidth;
        int32_t slot = std::min(t + 2, int32_t(double(width() - t - kLeftMargin) / n));
        // A strip too narrow for a slot per tab still gives an index between 0 and the count.
        if (slot <= 0) slot = 1;
        const double at = std::max((x - slot / 2.0) / slot + 0.5, 0.0);
        gap = at >= double(n) ? n : int32_t(at);
    }
    if (gap != WhiteSpaseIndex) {
        WhiteSpaseIndex = gap;
        ArrangeTabs();
    }
}

void PVTPanel::ItemDraggingEnter() {}

void PVTPanel::ItemDraggingExit() {
    m_haveDragLeft = false;
    if (WhiteSpaseIndex == -1) return;
    WhiteSpaseIndex = -1;
    ArrangeTabs();
}

void PVTPanel::ItemDraggingDrop(const PVTItemPtr& item) {
    const int32_t left = m_haveDragLeft ? m_dragLeft : (item ? item->Left : 0);
    ItemDraggingDrop(item, left);
}

void PVTPanel::ItemDraggingDrop(const PVTItemPtr& item, int32_t left) {
    const int32_t d = std::max(0, std::min(Count(), WhiteSpaseIndex));
    WhiteSpaseIndex = -1;
    m_haveDragLeft = false;
    if (!item || m_closed) return;
    item->LockToPanel(this);
    item->Left = left;
    PVTDB::PVTDB_SetItemIndex(item, d);
    if (d == SelIndex) {
        // Another picture now stands at the selected index: the window must show it.
        ArrangeTabs();
        emit Changed(GetItemAtIndex(d));
        return;
    }
    SelectAtIndex(d);
}

void PVTPanel::ItemDraggingSelected() {
    SelectAtIndex(DraggableIconInex);
}

void PVTPanel::ItemDraggingEnd() {
    const int32_t dragged = DraggableIconInex;
    m_takenOut.reset();
    DraggableIconInex = -1;
    WhiteSpaseIndex = -1;
    m_haveDragLeft = false;
    const int32_t n = Count();
    if (n == 0) {
        // The last tab went elsewhere: the window goes (and may take this strip with it).
        QPointer<PVTPanel> self(this);
        if (PVTWindow* window = m_window) window->CloseWindow();
        if (!self || m_closed) return;
    } else if (n == 1) {
        SelIndex = 0;
        emit Changed(GetItemAtIndex(0));
    } else {
        // The selected tab went elsewhere: the one that took its place shows.
        if (SelIndex < 0 && dragged >= 0) SelIndex = std::min(dragged, n - 1);
        emit Changed(GetItemAtIndex(SelIndex));
    }
    Redraw();
}
