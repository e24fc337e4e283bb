#pragma once
// The hand over a part the user can drag (HandCURS) and the closed hand while it is held
// (GravCURS): Qt's own hand shapes, made on first use and kept. Main thread only.
#include <QCursor>

namespace FolderWindowCursors {
QCursor HandCURS();
QCursor GravCURS();
}  // namespace FolderWindowCursors
