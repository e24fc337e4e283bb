/*
 * Ties a menu entry to a window through a QPointer, which turns null when the window is destroyed,
 * so a late choice does nothing.
 */
#include "commands/WindowMenuItem.h"

WindowMenuItem::WindowMenuItem(QWidget* window, QObject* parent) : MenuItem(parent), m_window(window) {
    // The title is read once, here; a later change of it does not reach the entry.
    if (window) setText(window->windowTitle());
    setVisible(window != nullptr);
    setEnabled(window != nullptr);
}

bool WindowMenuItem::Choose() {
    QWidget* window = m_window.data();
    if (!window) return false;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void WindowMenuItem::Event_EnableMenu() { setEnabled(isVisible()); }

bool WindowMenuItem::Event_Action() {
    Choose();
    return false;
}
