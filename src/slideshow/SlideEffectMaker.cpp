/*
 * Runs a transition by elapsed time rather than by counting polls, so a late poll skips frames
 * instead of stretching the transition. The constructor arms the timer, each firing sets a frame
 * and shows it, and the last one hands over to the continuation timer.
 */
#include "slideshow/SlideEffectMaker.h"

#include <algorithm>

#include "foundation/ErrMng.h"
#include "framework/Clock.h"
#include "framework/Exceptions.h"

double SlideEffectMaker::Ticks() { return double(Clock::Current().Microseconds()) * 60.0 / 1e6; }

SlideEffectMaker::SlideEffectMaker(SlideEffectTarget* target, QTEffectSequencePtr sequence, int32_t maxFrame,
                                   int32_t lengthTicks, SlideTimer* continuation, QObject* parent)
    : SlideTimer(parent), m_target(target), m_sequence(std::move(sequence)), m_cont(continuation), m_max(maxFrame) {
    m_start = Ticks();
    // The end lies at least one tick after the start, so the division in Event_Action never has a
    // zero divisor.
    m_end = m_start + std::max(1, lengthTicks);
    Action = [this] { Event_Action(); };
    SetPeriod(16);
    SetPollInterval(16);
    SetMode(2);
}

void SlideEffectMaker::Event_Action() {
    try {
        if (m_sequence && m_target) {
            const double now = Ticks();
            // With 30 frames over 60 ticks, 15 ticks in gives 7.5, cut to frame 7.
            const double f = double(m_max) * (now - m_start) / (m_end - m_start);
            m_fcount = std::min(int32_t(std::max(0.0, f)), m_max);
            m_sequence->SetFrame(m_fcount);
            m_target->ShowEffectFrame(m_sequence);
        }
        if (m_fcount >= m_max) {
            SetMode(0);
            m_fcount = 0;
            m_max = 0;
            m_sequence.reset();
            m_target = nullptr;
            if (m_cont) m_cont->SetMode(2);
            m_cont = nullptr;
        }
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("SliderEffMaler"), QStringLiteral("Action"));
        Stop();
    }
}

void SlideEffectMaker::Stop() {
    m_cont = nullptr;
    m_target = nullptr;
    m_sequence.reset();
    // Sends the next tick into the finishing branch; with a lower count the timer would go on
    // polling without a sequence.
    m_fcount = m_max;
}
