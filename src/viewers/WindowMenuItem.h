#pragma once
// A menu entry for one window: captioned with the window's title; choosing it brings that window
// to the front when it is still open. A null window gives an invisible entry.
//
// Ownership: a QAction owned by its parent (the menu it is put in); it only watches the window.
// Threads: main thread only.
#include <QAction>
#include <QPointer>
#include <QWidget>

class WindowMenuItem : public QAction {
    Q_OBJECT
public:
    explicit WindowMenuItem(QWidget* window, QObject* parent = nullptr);

    QWidget* Window() const { return m_window.data(); }
    // Shows, raises and activates the window; false when it is gone.
    bool Choose();

private:
    QPointer<QWidget> m_window;
};
