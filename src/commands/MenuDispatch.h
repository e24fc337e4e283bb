#pragma once
// Where a chosen menu item goes: first to the control with the key focus and the controls that
// hold it (up to its window, windows excluded), then to the active window, then to the application's own handlers, each in turn until one
// answers true. Owners are widgets deriving from MenuHandlerOwner.
//
// Threads: main thread only. Failures: a handler's exception reaches the caller.
#include <QString>

class MenuHandlerTable;
class QWidget;

namespace MenuDispatch {

// Offers the command (with the member's index for an item array); true when a handler took it.
bool Run(const QString& name, int index = -1);
// The same with an explicit front window (null: none) and focused control (null: none).
bool RunIn(QWidget* window, QWidget* focus, const QString& name, int index = -1);
// The application object's handlers, asked last.
MenuHandlerTable& ApplicationHandlers();

}  // namespace MenuDispatch
