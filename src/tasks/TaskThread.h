#pragma once
// One worker thread of a task manager: a real thread that takes tasks from the manager's queue
// and runs them, one after another, handing each task's result to the next task as its input.
// When the queue is empty it is out of work: it ends, or, when its manager asks (LingerMillSec),
// first waits that long for Run to hand it more (waking a waiting thread costs a signal, not a
// new system thread). Run starts an ended body again, on a new system thread that first joins the
// one before (so Run never waits for an ended body's thread to exit). A run of tasks ends where
// the thread runs out of work: the next task after it gets no input.
//
// Ownership: held by its manager; holds the queue and the pool lock it shares with the manager
// and the other workers, never the manager. The destructor wakes a waiting body and waits for a
// running body to end (cancel the running task first when it should end soon).
// Threads: Run is called with the pool lock held (by the manager, on the posting thread or the
// main thread). The body takes the pool lock only for its last look at the queue, so a post made
// under that lock either is seen by the body or finds the thread ended and starts it again.
// GetCrTask, HoldsVisibleTask and IsRunning may be read from any thread. The body takes a task
// and makes it its current one under the queue's lock (TakeNextTask). No exception leaves the body.
#include "tasks/Task.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TaskList;

class TaskThread {
public:
    TaskThread(std::shared_ptr<TaskList> tasks, std::shared_ptr<std::mutex> poolLock);
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Starts the body when the thread is not running, or hands work to a body waiting for it (the
    // pool lock must be held). Answers whether it did; a thread that cannot be made is logged and
    // answers false.
    bool Run();
    // Running from Run until the body has returned, apart from the time it waits for work.
    bool IsRunning() const { return m_running.load() && !m_lingering.load(); }
    // The task the body is running (or has just taken), or nullptr.
    TaskPtr GetCrTask() const;
    // Whether that task is a visible one (the user's work).
    bool HoldsVisibleTask() const;
    // Waits until the body is not running, at most timeoutMs; answers whether it is not.
    bool WaitUntilEnded(int timeoutMs) const;
    // The system thread id of the running body (0 while none has run).
    int64_t ThreadID() const { return m_threadId.load(); }

    // Framework thread priority: 5 ordinary background work; below 5 runs the body at a lower
    // scheduling priority (nice), as for thumbnail loading.
    int32_t Priority = 5;
    // Called by the body when it runs out of work, as it stops counting as running (it waits or
    // ends), under the pool lock, while IsRunning still answers true (set by the manager before
    // the first Run; may be empty).
    std::function<void()> OnOutOfWork;
    // How long (ms) a body out of work waits for more before it ends; 0 or less, or empty: it
    // ends at once (read under the pool lock; set by the manager before the first Run).
    std::function<int32_t()> LingerMillSec;

private:
    void Event_Run();
    void SetCrTask(TaskPtr task);
    // Takes the queue's next task and makes it the current one in one step under the queue's
    // lock (a task is never out of the queue without being held); nullptr when none waits.
    TaskPtr TakeNextTask();
    void MarkEnded();
    // Out of work, under the pool lock: OnOutOfWork.
    void TellOutOfWork();
    // How long a body out of work waits for more (0: it ends at once; pool lock held).
    int32_t LingerTime() const;
    // Out of work (OnOutOfWork), waits up to linger ms for Run to hand work (pool lock held
    // through pool); answers whether work came.
    bool LingerForWork(std::unique_lock<std::mutex>& pool, int32_t linger);

    std::shared_ptr<TaskList> Tasks;
    std::shared_ptr<std::mutex> m_poolLock;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_lingering{false};  // written under the pool lock and m_crMutex
    bool m_stop = false;                   // pool lock: the destructor ends a waiting body
    std::condition_variable m_wake;        // used with the pool lock
    std::atomic<int64_t> m_threadId{0};

    mutable std::mutex m_crMutex;  // guards CrTask; also the lock of m_ended
    TaskPtr CrTask;
    mutable std::condition_variable m_ended;
};
