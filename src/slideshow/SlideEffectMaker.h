#pragma once
// Plays one transition: at each tick the frame that belongs to the time passed since it was made
// (MaxFCount x elapsed / length, at most MaxFCount) is set on the sequence and the target is asked
// to show it; the target draws it in its own paint event. The tick that reaches MaxFCount shows
// that frame, switches the driver off, drops sequence and target, and sets the continuation
// timer (the player's slide timer), when it holds one, to mode 2. Stop drops the timer, the
// target and the sequence: the next tick finishes without showing or re-arming anything.
//
// Time is the injectable Clock in ticks of 1/60 s; the poll runs at the display's pace (16 ms,
// never slower than 30 ms). A failure in a tick is logged once under "SliderEffMaler" ("Action")
// and stops the driver. Main thread only.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/QTEffectSequence.h"
#include "slideshow/SlideTimer.h"

// What a driver shows its frames on.
class SlideEffectTarget {
public:
    virtual ~SlideEffectTarget() = default;
    // The sequence's frame is set; draw its Image at (0, 0) at the next paint.
    virtual void ShowEffectFrame(const QTEffectSequencePtr& sequence) = 0;
};

class SlideEffectMaker : public SlideTimer {
    Q_OBJECT
public:
    // The target must outlive the driver or be dropped by Stop first; lengthTicks below 1 counts
    // as 1.
    SlideEffectMaker(SlideEffectTarget* target, QTEffectSequencePtr sequence, int32_t maxFrame,
                     int32_t lengthTicks, SlideTimer* continuation, QObject* parent = nullptr);

    void Event_Action();
    void Stop();

    int32_t FCount() const { return m_fcount; }
    int32_t MaxFCount() const { return m_max; }
    bool HoldsSequence() const { return m_sequence != nullptr; }

    // The tick counter: the Clock in sixtieths of a second.
    static double Ticks();

private:
    SlideEffectTarget* m_target = nullptr;
    QTEffectSequencePtr m_sequence;
    QPointer<SlideTimer> m_cont;
    int32_t m_fcount = 0;
    int32_t m_max = 0;
    double m_start = 0;
    double m_end = 0;
};
