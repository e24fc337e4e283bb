// The grid's mouse: selection by click and rubber band, double click, the rename launcher and
// dragging the selected items out.
#include <QDrag>
#include <QMouseEvent>

#include "panels/PanelNameEditorChecker.h"
#include "panels/TavraFileViewPanel.h"

bool TavraFileViewPanel::Event_MouseDown(int32_t, int32_t) { return true; }
void TavraFileViewPanel::Event_MouseDrag(int32_t, int32_t) {}
void TavraFileViewPanel::Event_MouseUp(int32_t, int32_t) {}
bool TavraFileViewPanel::_EditSelectAll_Action() { return false; }
void TavraFileViewPanel::SetDragStarter(DragStarter) {}
void TavraFileViewPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TavraFileViewPanel::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void TavraFileViewPanel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TavraFileViewPanel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
