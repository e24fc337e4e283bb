#include "folderwindow/FolderWindowPanelKeys.h"

#include <QEvent>

FolderWindowPanelKeys::FolderWindowPanelKeys(QObject* parent) : QObject(parent) {}

FolderWindowPanelKeys::~FolderWindowPanelKeys() = default;

void FolderWindowPanelKeys::Watch(QObject* panel) {
    if (!panel) return;
    // Installing twice would still filter once; removing first keeps the order plain.
    panel->removeEventFilter(this);
    panel->installEventFilter(this);
}

bool FolderWindowPanelKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    // The panel's own handling, as the event would have had it; then the key stops here.
    watched->event(event);
    event->accept();
    return true;
}
