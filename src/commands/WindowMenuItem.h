#pragma once
// A menu entry for one window: captioned with the window's title; choosing it brings that window
// to the front when it is still open. A null window gives an invisible, disabled entry.
//
// Ownership: a MenuItem owned by its parent (the menu it is put in); it only watches the window.
// Threads: main thread only.
#include <QPointer>
#include <QWidget>

#include "framework/MenuItem.h"

class WindowMenuItem : public MenuItem {
    Q_OBJECT
public:
    explicit WindowMenuItem(QWidget* window, QObject* parent = nullptr);

    QWidget* Window() const { return m_window.data(); }
    // Shows, raises and activates the window; false when it is gone.
    bool Choose();

    // Enabled exactly while visible.
    void Event_EnableMenu() override;
    // Choose(); answers false (no handler by name follows: the entry has no name).
    bool Event_Action() override;

private:
    QPointer<QWidget> m_window;
};
