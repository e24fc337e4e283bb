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
// For a window that carries no menu bar (a floating window, the splash, the about box): the
// menu's shortcuts typed while it is the active window run the menu's items as the menu would,
// the window counting as the front window (the enabling pass for it first; a disabled item does
// nothing; a control that wants the key, a text field's Ctrl+A, keeps it). The keys are made at
// the window's first activation. Idempotent per window.
void ForwardMenuKeys(QWidget* window);

}  // namespace MenuDispatch
