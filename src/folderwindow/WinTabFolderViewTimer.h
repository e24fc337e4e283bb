#pragma once
// The folder window's start-check timer: a plain single-shot timer that knows its window.
// Main thread only.
#include <QPointer>
#include <QTimer>

#include <cstdint>

class WinTabFolderViewTimer : public QTimer {
    Q_OBJECT
public:
    explicit WinTabFolderViewTimer(QWidget* window) : QTimer(window), m_window(window) {}

    QWidget* Window() const { return m_window.data(); }
    // Not one of a set of timers.
    int32_t Index = -1;

private:
    QPointer<QWidget> m_window;
};
