#pragma once
// The cursors of the picture view: Qt's shapes for the hand, arrows and pointers, the
// application's cross-hair (CrossCURS) and the two magnifiers, which Qt lacks and are drawn here
// once and kept. Main thread only (cursor pictures are pixmaps).
#include <QCursor>

#include "controls/KiriImgView.h"

namespace KiriImgViewCursors {
// The cursor of a kind; Unset gives the standard pointer.
QCursor CursorOf(KiriImgView::CursorKind kind);
// The application's cross-hair cursor.
QCursor CrossCURS();
}  // namespace KiriImgViewCursors
