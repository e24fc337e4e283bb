#pragma once
// The framework timer of the slide show, on the injectable Clock: Mode 0 off, 1 fires once
// Period milliseconds after it was armed, 2 fires every Period. Setting Mode (also to the mode it
// has) arms it afresh from the clock's now. A real-time poll checks the clock a few times per
// frame; tests move a FakeClock and call Poll themselves. Action runs on the main thread.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class SlideTimer : public QObject {
    Q_OBJECT
public:
    explicit SlideTimer(QObject* parent = nullptr);

    int32_t Mode() const { return m_mode; }
    void SetMode(int32_t mode);
    int32_t Period() const { return m_period; }
    void SetPeriod(int32_t milliseconds) { m_period = milliseconds; }
    // The poll's real-time interval in milliseconds (the display's pace by default).
    void SetPollInterval(int milliseconds) { m_poll.setInterval(milliseconds); }

    // Fires when due: a single-shot timer goes off (mode 0) before its Action runs.
    void Poll();

    std::function<void()> Action;

private:
    int32_t m_mode = 0;
    int32_t m_period = 0;
    int64_t m_due = 0;
    QTimer m_poll;
};
