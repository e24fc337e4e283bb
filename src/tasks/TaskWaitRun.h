#pragma once
// Hands one task over after a delay: posts it to a task manager, or without one runs it at once
// on the main thread. Until the hand-over has started it can be stopped, and then the task is
// neither posted nor run, even when its time has already come.
//
// Ownership: made only through Create; the object holds itself from Create until it has fired or
// been stopped, so the maker need not keep it (holders keep the returned pointer to Stop it).
// Threads: main thread only. The due time reads the injectable clock (Clock::Current()); the
// timer only wakes the object, and a wake-up before the due time waits for the rest.
// Failure: Event_Action raises what posting or running raised, after it has released the task,
// the manager and its hold on itself; the timer's own call reports it through ErrMng.
#include "tasks/Task.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class TaskMng;

class TaskWaitRun : public QObject, public std::enable_shared_from_this<TaskWaitRun> {
    Q_OBJECT
public:
    // delaySeconds × 1000 rounded to whole milliseconds (negative and NaN as 0). A null task
    // makes an object that does nothing when it fires.
    static std::shared_ptr<TaskWaitRun> Create(double delaySeconds, TaskPtr task,
                                               std::shared_ptr<TaskMng> manager = nullptr);
    ~TaskWaitRun() override;

    // Cancels the hand-over when it has not started; otherwise nothing. Any number of calls.
    void Stop();
    // The timer's action (public so that tests fire it by hand): nothing before the due time
    // (the timer is armed for the rest) or once stopped; otherwise the hand-over.
    void Event_Action();

    // The period in milliseconds.
    int32_t Period() const { return m_periodMs; }
    // The clock reading (microseconds) at which the hand-over is due.
    int64_t DueMicroseconds() const { return m_dueUs; }
    // True until it has fired or been stopped.
    bool IsArmed() const { return T != nullptr; }
    bool IsTimerActive() const { return m_timer.isActive(); }

private:
    TaskWaitRun() = default;
    void OnTimer();
    void Release();

    QTimer m_timer;
    std::shared_ptr<TaskMng> TM;
    TaskPtr T;
    std::shared_ptr<TaskWaitRun> Lock;
    bool IsEnableToStop = true;
    int32_t m_periodMs = 0;
    int64_t m_dueUs = 0;
    bool m_inTimerEvent = false;
};
