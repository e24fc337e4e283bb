// Drops on the grid and spring-loaded folders.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "panels/TavraFileViewPanel.h"

bool TavraFileViewPanel::Event_DragOver(int32_t, int32_t, const QMimeData*, int32_t) { return false; }
void TavraFileViewPanel::Event_DragExit(const QMimeData*, int32_t) {}
void TavraFileViewPanel::Event_DropObject(const QMimeData*, int32_t, int32_t, int32_t) {}
bool TavraFileViewPanel::IsOwnDrag(const QMimeData*) { return false; }
void TavraFileViewPanel::OnDragOver(int32_t, int32_t, int32_t, bool, bool) {}
void TavraFileViewPanel::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void TavraFileViewPanel::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void TavraFileViewPanel::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }
void TavraFileViewPanel::dropEvent(QDropEvent* event) { event->ignore(); }
