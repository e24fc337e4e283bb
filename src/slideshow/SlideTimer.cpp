/*
 * Compares the clock with a due time at each timeout of a real-time poll and runs Action once it
 * has passed.
 */
#include "slideshow/SlideTimer.h"

#include <algorithm>

#include "framework/Clock.h"

SlideTimer::SlideTimer(QObject* parent) : QObject(parent) {
    m_poll.setInterval(8);
    m_poll.setTimerType(Qt::PreciseTimer);
    connect(&m_poll, &QTimer::timeout, this, &SlideTimer::Poll);
}

void SlideTimer::SetMode(int32_t mode) {
    m_mode = mode;
    m_due = Clock::Current().Microseconds() + int64_t(m_period) * 1000;
    if (m_mode == 0) m_poll.stop();
    else if (!m_poll.isActive()) m_poll.start();
}

void SlideTimer::Poll() {
    if (m_mode == 0) return;
    const int64_t now = Clock::Current().Microseconds();
    if (now < m_due) return;
    if (m_mode == 1) {
        m_mode = 0;
        m_poll.stop();
    } else {
        // Counted from now, not from the missed due time, so a long stall gives one Action rather
        // than a burst. The minimum of 1 keeps the next due time ahead of now.
        m_due = now + int64_t(std::max(m_period, 1)) * 1000;
    }
    if (Action) Action();
}
