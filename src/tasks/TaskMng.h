#pragma once
// A task manager: runs posted tasks on a fixed pool of worker threads, in priority order, and
// while it is active polls itself on the main thread (AutoUpdater): each tick starts at most one
// more idle thread while tasks wait, refreshes the progress window (WinTaskViewer) once two
// seconds have passed since the manager became active, and makes the manager idle again once no
// thread runs and nothing waits. Threads and timer are made at the first post.
//
// Ownership: made only through Create (std::shared_ptr). While tasks wait or run (with an
// application) the manager holds itself, so that a manager nobody else keeps lives until its work
// has ended; when its last working worker runs out of work with nothing waiting it asks the main
// thread to let that hold go, so a manager its users dropped ends on the main thread's next event
// pass after its work, not at its timer's next tick. The polling timer only watches it (weakly).
// The manager owns its queue, threads, timer and window. The destructor cancels every task and
// waits for the running ones to end (waiting workers are woken to end); it must not run on one of
// the manager's own workers.
// Threads: AddTask, AddTasks, CancelAllTask, GetCrTask, RunningThreadCount and IsRunning may be
// called on any thread. Update, UpdateViewer, Close and the window belong to the main thread.
// One lock (the pool lock) covers posting, starting threads, a worker's decision to wait or end
// and the decision to go idle, so a task posted while the manager goes idle is never lost.
// Failure: nothing raises to the caller; failures are logged ("TaskMng", "TaskM", "TaskThread").
#include "framework/Runtime.h"
#include "tasks/Task.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AutoUpdater;
class TaskList;
class TaskThread;
class WinTaskViewer;

class TaskMng : public std::enable_shared_from_this<TaskMng>, public RuntimeCounted<TaskMng> {
    struct Passkey {};

public:
    // threadCount is at least 1; priority 5 ordinary, 3 thumbnail loading.
    static std::shared_ptr<TaskMng> Create(int32_t threadCount, int32_t priority);
    TaskMng(Passkey, int32_t threadCount, int32_t priority);
    virtual ~TaskMng();
    TaskMng(const TaskMng&) = delete;
    TaskMng& operator=(const TaskMng&) = delete;

    // Posts one task (nullptr is ignored) / several in one insertion (an empty array is ignored).
    void AddTask(const TaskPtr& task);
    void AddTasks(const std::vector<TaskPtr>& tasks);
    // The tasks the threads hold now, in pool order.
    std::vector<TaskPtr> GetCrTask() const;
    // Brings the progress window in line with the manager's state (main thread).
    void UpdateViewer();
    // Drops every waiting task without telling it and asks every running task to cancel.
    // Returns at once.
    void CancelAllTask();
    // The number of pool threads whose body runs.
    int32_t RunningThreadCount() const;
    // One polling step (main thread; the timer's tick).
    void Update();
    // True while a task waits or a thread runs.
    bool IsRunning() const;
    // True while a visible task (the user's work, shown in the progress window) waits or a thread
    // holds it (from its taking until it has run); invisible work (drawing, previews) and a thread
    // that holds no task (starting, or between tasks) do not count. Exact at the moment of the
    // look: a task being taken is seen either waiting or held.
    bool HasVisibleWork() const;

    // Whether the progress window may be shown; owners set it after Create (main thread).
    bool ShouldShowTaskViewer = false;
    // When true, a post starts at once as many idle threads as the posted tasks can keep busy,
    // instead of one per polling tick (thumbnail loading, where the first screen's worth of
    // cells should all decode in parallel). Owners set it after Create.
    std::atomic<bool> StartWorkersAtOnce{false};
    // How long (ms) a worker out of work waits for more before its thread ends; 0 ends it at
    // once. A waiting worker counts as not running; a post wakes it instead of starting a new
    // system thread (thumbnail loading, whose batches come one wheel step after another).
    std::atomic<int32_t> IdleWorkerLingerMillSec{0};
    // Shown in the log texts; the engine never sets it.
    std::atomic<int32_t> ThreadID{0};

    // For owners and tests.
    // Active: the polling timer exists.
    bool IsActive() const;
    // The number of threads made (0 before the first post).
    int32_t PoolSize() const;
    // The number of waiting tasks.
    int32_t WaitingCount() const;
    // The open progress window, or nullptr (main thread).
    WinTaskViewer* Viewer() const;
    // The polling timer, or nullptr.
    AutoUpdater* Timer() const;
    // The clock reading (microseconds) before which the window is not shown.
    double TaskViewerOpenTime() const;
    // Waits until no thread body runs, at most timeoutMs; answers whether none runs.
    bool WaitUntilThreadsEnded(int timeoutMs) const;

protected:
    // Makes the threads and the timer when missing (pool lock held).
    void Init();
    // Ends an active period (main thread).
    void Close();

private:
    int32_t RunningThreadCount_NoLock() const;
    void CloseViewer();
    void Post(const std::vector<TaskPtr>& tasks);
    // A worker runs out of work (pool lock held, the worker still counted as running).
    void WorkerOutOfWork();
    // Lets the self-hold go when no thread runs and nothing waits (main thread).
    void LetGoIfIdle();

    std::shared_ptr<TaskList> Tasks;
    std::shared_ptr<std::mutex> m_poolLock;  // see the header comment; guards the fields below
    std::vector<std::unique_ptr<TaskThread>> ThreadPool;
    AutoUpdater* TimerUD = nullptr;  // deleted on the main thread (deleteLater)
    std::shared_ptr<TaskMng> m_hold;  // the manager itself while work waits or runs (see above)
    double TaskViewerOpenTimeMicsec = 0;
    const int32_t ThreadCount;
    const int32_t Priority;

    QPointer<WinTaskViewer> m_viewer;  // main thread
};
