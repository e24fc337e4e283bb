#pragma once
// The cursors of the picture view: the program's hands and cross-hair (ProjectCursors), Qt's
// shapes for the arrows and pointers, and the two magnifiers, which Qt lacks and are drawn here
// once and kept. Main thread only (cursor pictures are pixmaps).
#include <QCursor>

#include "controls/KiriImgView.h"

namespace KiriImgViewCursors {
// The cursor of a kind; Unset gives the standard pointer.
QCursor CursorOf(KiriImgView::CursorKind kind);
}  // namespace KiriImgViewCursors
