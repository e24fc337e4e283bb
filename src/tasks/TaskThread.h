#pragma once
// One worker thread of a task manager: a real thread that takes tasks from the manager's queue
// and runs them, one after another, handing each task's result to the next task as its input.
// It ends when the queue is empty; Run starts it again, on a new system thread that first joins
// the one before (so Run never waits for an ended body's thread to exit).
//
// Ownership: held by its manager; holds the queue and the pool lock it shares with the manager
// and the other workers, never the manager. The destructor waits for a running body to end
// (cancel the running task first when it should end soon).
// Threads: Run is called with the pool lock held (by the manager, on the posting thread or the
// main thread). The body takes the pool lock only for its last look at the queue, so a post made
// under that lock either is seen by the body or finds the thread ended and starts it again.
// GetCrTask and IsRunning may be read from any thread. No exception leaves the body.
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

    // Starts the body when the thread is not running (the pool lock must be held). Answers
    // whether it started; a thread that cannot be made is logged and answers false.
    bool Run();
    // Running from Run until the body has returned.
    bool IsRunning() const { return m_running.load(); }
    // The task the body is running (or has just taken), or nullptr.
    TaskPtr GetCrTask() const;
    // Waits until the body is not running, at most timeoutMs; answers whether it is not.
    bool WaitUntilEnded(int timeoutMs) const;
    // The system thread id of the running body (0 while none has run).
    int64_t ThreadID() const { return m_threadId.load(); }

    // Framework thread priority: 5 ordinary background work; below 5 runs the body at a lower
    // scheduling priority (nice), as for thumbnail loading.
    int32_t Priority = 5;
    // Called by the body as it ends, under the pool lock, while IsRunning still answers true
    // (set by the manager before the first Run; may be empty).
    std::function<void()> OnBodyEnding;

private:
    void Event_Run();
    void SetCrTask(TaskPtr task);
    void MarkEnded();
    // The body's end under the pool lock: OnBodyEnding, then MarkEnded.
    void EndUnderPoolLock();

    std::shared_ptr<TaskList> Tasks;
    std::shared_ptr<std::mutex> m_poolLock;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int64_t> m_threadId{0};

    mutable std::mutex m_crMutex;  // guards CrTask; also the lock of m_ended
    TaskPtr CrTask;
    mutable std::condition_variable m_ended;
};
