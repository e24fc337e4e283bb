#include "tasks/TaskWaitRun.h"

#include <cmath>
#include <exception>
#include <limits>

#include "foundation/ErrMng.h"
#include "framework/Clock.h"
#include "framework/Exceptions.h"
#include "tasks/TaskMng.h"

namespace {
int32_t DelayMilliseconds(double seconds) {
    const double ms = seconds * 1000.0;
    if (!(ms > 0)) return 0;  // negative and NaN
    if (ms >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(std::lround(ms));
}
}  // namespace

std::shared_ptr<TaskWaitRun> TaskWaitRun::Create(double delaySeconds, TaskPtr task, std::shared_ptr<TaskMng> manager) {
    // The last reference may go inside the timer's own signal; the timer must outlive it then.
    std::shared_ptr<TaskWaitRun> waiter(new TaskWaitRun(), [](TaskWaitRun* w) {
        w->m_timer.stop();
        if (w->m_inTimerEvent)
            w->deleteLater();
        else
            delete w;
    });
    waiter->m_periodMs = DelayMilliseconds(delaySeconds);
    waiter->m_dueUs = Clock::Current().Microseconds() + int64_t(waiter->m_periodMs) * 1000;
    waiter->T = std::move(task);
    waiter->TM = std::move(manager);
    waiter->Lock = waiter;
    waiter->m_timer.setSingleShot(true);
    waiter->m_timer.setTimerType(Qt::PreciseTimer);
    waiter->m_timer.setInterval(waiter->m_periodMs);
    connect(&waiter->m_timer, &QTimer::timeout, waiter.get(), &TaskWaitRun::OnTimer);
    waiter->m_timer.start();
    return waiter;
}

TaskWaitRun::~TaskWaitRun() = default;

void TaskWaitRun::Release() {
    T.reset();
    TM.reset();
    m_timer.stop();
    // Last: this may drop the last reference (the caller holds its own while it runs).
    Lock.reset();
}

void TaskWaitRun::Stop() {
    if (!IsEnableToStop) return;
    const auto self = shared_from_this();
    Release();
}

void TaskWaitRun::Event_Action() {
    const auto self = shared_from_this();
    if (!T) {
        // Made without a task: nothing to hand over, and no reason to keep itself.
        Release();
        return;
    }
    const int64_t now = Clock::Current().Microseconds();
    if (now < m_dueUs) {
        // Woken early (a coarse timer, or a test that moves the clock): wait for the rest.
        const int64_t restMs = (m_dueUs - now + 999) / 1000;
        m_timer.start(int(std::min<int64_t>(restMs, std::numeric_limits<int32_t>::max())));
        return;
    }
    IsEnableToStop = false;
    const TaskPtr task = T;
    const std::shared_ptr<TaskMng> manager = TM;
    std::exception_ptr failure;
    try {
        if (manager)
            manager->AddTask(task);
        else
            task->Run(Variant());
    } catch (...) {
        failure = std::current_exception();
    }
    Release();
    if (failure) std::rethrow_exception(failure);
}

void TaskWaitRun::OnTimer() {
    m_inTimerEvent = true;
    try {
        if (const auto self = weak_from_this().lock()) Event_Action();
    } catch (...) {
        // No exception crosses the event loop: this is the end of its road.
        ErrMng::Error(ToRuntimeException(std::current_exception()));
    }
    m_inTimerEvent = false;
}
