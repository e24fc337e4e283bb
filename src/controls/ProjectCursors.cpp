/*
 * Each call builds a new QCursor from one of Qt's built-in shapes.
 */
#include "controls/ProjectCursors.h"

namespace ProjectCursors {

QCursor HandCURS() { return QCursor(Qt::OpenHandCursor); }
QCursor GravCURS() { return QCursor(Qt::ClosedHandCursor); }
QCursor CrossCURS() { return QCursor(Qt::CrossCursor); }

}  // namespace ProjectCursors
