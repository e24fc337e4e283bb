#include "tasks/TaskThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "tasks/TaskList.h"

namespace {
const QString kTaskThreadSender = QStringLiteral("TaskThread");
// The nice value of workers below the ordinary priority (thumbnail loading).
constexpr int kLowPriorityNice = 5;

int64_t CurrentSystemThreadId() { return int64_t(::syscall(SYS_gettid)); }
}  // namespace

TaskThread::TaskThread(std::shared_ptr<TaskList> tasks, std::shared_ptr<std::mutex> poolLock)
    : Tasks(std::move(tasks)), m_poolLock(std::move(poolLock)) {}

TaskThread::~TaskThread() {
    {
        std::lock_guard pool(*m_poolLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool TaskThread::Run() {
    if (m_lingering.load()) {
        {
            std::lock_guard lock(m_crMutex);
            m_lingering.store(false);
        }
        m_wake.notify_one();
        return true;
    }
    if (m_running.load()) return false;
    // The previous body has returned (it cleared the flag last, under the pool lock), but its
    // thread may not have exited yet: preempted right there, it would hold the poster (most often
    // the main thread) in a join for as long as the scheduler keeps it off a core. The new thread
    // joins it before its body instead, so every thread is still joined, one by the next.
    auto previous = std::make_shared<std::thread>(std::move(m_thread));
    m_running.store(true);
    try {
        // The task engine's own worker: the tasks themselves run here, not on the pool.
        m_thread = std::thread([this, previous] {
            if (previous->joinable()) previous->join();
            Event_Run();
        });
    } catch (const std::system_error& e) {
        if (previous->joinable()) previous->join();
        m_running.store(false);
        ErrMng::LogError(kTaskThreadSender, QStringLiteral("スレッドを開始できません : ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

TaskPtr TaskThread::GetCrTask() const {
    std::lock_guard lock(m_crMutex);
    return CrTask;
}

bool TaskThread::HoldsVisibleTask() const {
    std::lock_guard lock(m_crMutex);
    return CrTask && CrTask->Visible();
}

TaskPtr TaskThread::TakeNextTask() {
    TaskPtr previous;  // released outside the locks: a task's destructor may do anything
    return Tasks->NextTask([this, &previous](const TaskPtr& next) {
        std::lock_guard lock(m_crMutex);
        previous = std::exchange(CrTask, next);
    });
}

void TaskThread::SetCrTask(TaskPtr task) {
    TaskPtr previous;  // released outside the lock: a task's destructor may do anything
    std::lock_guard lock(m_crMutex);
    previous = std::exchange(CrTask, std::move(task));
}

bool TaskThread::WaitUntilEnded(int timeoutMs) const {
    std::unique_lock lock(m_crMutex);
    return m_ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !IsRunning(); });
}

void TaskThread::MarkEnded() {
    {
        std::lock_guard lock(m_crMutex);
        m_running.store(false);
        m_lingering.store(false);
    }
    m_ended.notify_all();
}

int32_t TaskThread::LingerTime() const { return m_stop || !LingerMillSec ? 0 : std::max<int32_t>(0, LingerMillSec()); }

bool TaskThread::LingerForWork(std::unique_lock<std::mutex>& pool, int32_t linger) {
    TellOutOfWork();
    if (m_stop) return false;
    {
        std::lock_guard lock(m_crMutex);
        m_lingering.store(true);
    }
    m_ended.notify_all();
    m_wake.wait_for(pool, std::chrono::milliseconds(linger), [this] { return !m_lingering.load() || m_stop; });
    if (m_stop) return false;
    // Handed work by Run; or out of time, when work that came without a Run still keeps it.
    if (!m_lingering.load()) return true;
    if (Tasks->Length() == 0) return false;
    std::lock_guard lock(m_crMutex);
    m_lingering.store(false);
    return true;
}

void TaskThread::Event_Run() {
    const int64_t threadId = CurrentSystemThreadId();
    m_threadId.store(threadId);
    if (Priority < 5) {
        // Below the thread that made it: never less nice than the process already runs (a
        // privileged process could otherwise raise its low-priority workers above itself).
        errno = 0;
        const int inherited = ::getpriority(PRIO_PROCESS, id_t(threadId));
        const int nice = errno == 0 ? std::max(kLowPriorityNice, inherited) : kLowPriorityNice;
        ::setpriority(PRIO_PROCESS, id_t(threadId), nice);
    }
    const QString idText = Format(double(threadId), QStringLiteral("##########"));

    Variant carried;
    try {
        for (;;) {
            TaskPtr task = TakeNextTask();
            if (!task) {
                SetCrTask(nullptr);
                // The last look is made under the pool lock: a post either lands before it and
                // is taken here, or finds this thread ended or waiting and starts or wakes it.
                std::unique_lock pool(*m_poolLock);
                task = TakeNextTask();
                if (!task) {
                    // The run's last result goes outside the pool lock: after the end (on the way
                    // out), or before the wait.
                    const int32_t linger = LingerTime();
                    if (linger == 0) {
                        TellOutOfWork();
                        MarkEnded();
                        return;
                    }
                    pool.unlock();
                    carried = Variant();
                    pool.lock();
                    // A post meanwhile found this thread still working and left the task to it.
                    if (Tasks->Length() > 0 || LingerForWork(pool, linger)) continue;
                    MarkEnded();
                    return;
                }
            }
            // A task cancelled while it waited is dropped: not run, not finished, no callback.
            if (task->IsCanceled()) continue;
            LogMng::AddToLog(kTaskThreadSender, idText + QStringLiteral(" : exec task : ") + task->TaskName());
            try {
                carried = task->Run(carried);
            } catch (...) {
                // Run reports its own failures; whatever still escapes fails this task only.
                const RuntimeException failure = ToRuntimeException(std::current_exception());
                ErrMng::LogError(kTaskThreadSender, QStringLiteral("スレッド実行エラー : threadID=") + QString::number(threadId) +
                                              QStringLiteral(" : ") + failure.Message());
                task->SetErrorCode(Task::ErrException);
                task->SetHasError(true);
                carried = Variant();
            }
            SetCrTask(nullptr);
        }
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(kTaskThreadSender, QStringLiteral("スレッド実行エラー : threadID=") + QString::number(threadId) +
                                      QStringLiteral(" : ") + failure.Message());
    }
    SetCrTask(nullptr);
    std::lock_guard pool(*m_poolLock);
    TellOutOfWork();
    MarkEnded();
}

void TaskThread::TellOutOfWork() {
    if (OnOutOfWork) {
        try {
            OnOutOfWork();
        } catch (...) {
            const RuntimeException failure = ToRuntimeException(std::current_exception());
            ErrMng::LogError(kTaskThreadSender, QStringLiteral("スレッド終了処理エラー : ") + failure.Message());
        }
    }
}
