#pragma once
// The program's three cursors, one definition for every window that shows them: HandCURS (168)
// over parts the user can drag (the folder window's separator, the slide-show controller, the
// plug-in editor's canvas), GravCURS (169) while such a part is held, and CrossCURS (170), the
// picture view's cross-hair inside the drawn picture. Qt's own open hand, closed hand and cross
// shapes, which every cursor theme draws. Main thread only.
#include <QCursor>

namespace ProjectCursors {
QCursor HandCURS();
QCursor GravCURS();
QCursor CrossCURS();
}  // namespace ProjectCursors
