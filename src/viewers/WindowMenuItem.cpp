/*
 * A menu action that watches its window through a QPointer, which turns null when the window is
 * destroyed, so Choose then does nothing and answers false.
 */
#include "viewers/WindowMenuItem.h"

WindowMenuItem::WindowMenuItem(QWidget* window, QObject* parent) : QAction(parent), m_window(window) {
    if (window) setText(window->windowTitle());
    setVisible(window != nullptr);
    setEnabled(window != nullptr);
    connect(this, &QAction::triggered, this, [this] { Choose(); });
}

bool WindowMenuItem::Choose() {
    QWidget* window = m_window.data();
    if (!window) return false;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}
