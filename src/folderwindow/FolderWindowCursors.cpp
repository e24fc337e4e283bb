/*
 * Hands out copies of two function-local cursors, so the first call needs a running
 * QGuiApplication.
 */
#include "folderwindow/FolderWindowCursors.h"

namespace FolderWindowCursors {

QCursor HandCURS() {
    static const QCursor hand(Qt::PointingHandCursor);
    return hand;
}

QCursor GravCURS() {
    static const QCursor grab(Qt::ClosedHandCursor);
    return grab;
}

}  // namespace FolderWindowCursors
