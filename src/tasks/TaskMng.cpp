#include "tasks/TaskMng.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "framework/TsanAnnotations.h"
#include "framework/Clock.h"
#include "framework/Exceptions.h"
#include "tasks/AutoUpdater.h"
#include "tasks/TaskList.h"
#include "tasks/TaskThread.h"
#include "tasks/WinTaskViewer.h"

namespace {
const QString kTaskMngSender = QStringLiteral("TaskMng");
// The progress window waits this long after the manager became active.
constexpr double kViewerDelayMicroseconds = 2'000'000.0;
// The window's distance from the right and bottom edges of the main screen.
constexpr int kViewerMargin = 10;

// The area of the main screen that windows may use (the whole screen when it says nothing).
QRect MainScreenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(0, 0, 1280, 800);
    const QRect area = screen->availableGeometry();
    return area.isValid() ? area : screen->geometry();
}
}  // namespace

std::shared_ptr<TaskMng> TaskMng::Create(int32_t threadCount, int32_t priority) {
    return std::make_shared<TaskMng>(Passkey{}, threadCount, priority);
}

TaskMng::TaskMng(Passkey, int32_t threadCount, int32_t priority)
    : Tasks(std::make_shared<TaskList>()),
      m_poolLock(std::make_shared<std::mutex>()),
      ThreadCount(std::max<int32_t>(1, threadCount)),
      Priority(priority) {}

TaskMng::~TaskMng() {
    CancelAllTask();
    LogMng::AddToLog(kTaskMngSender, QStringLiteral("スレッド:ID=") + QString::number(ThreadID.load()) +
                                  QStringLiteral("は全てのタスクを終了したためクローズされます"));
    AutoUpdater* timer = nullptr;
    {
        std::lock_guard lock(*m_poolLock);
        timer = std::exchange(TimerUD, nullptr);
    }
    if (timer) {
        timer->Release();
        // The last holder may be a worker; the timer is deleted on the main thread.
        TsanAnnotations::Release(timer);
        timer->deleteLater();
    }
    if (m_viewer) {
        QPointer<WinTaskViewer> viewer = m_viewer;
        MainThread::Post([viewer] {
            if (!viewer) return;
            viewer->setAttribute(Qt::WA_DeleteOnClose);
            viewer->close();
        });
    }
    // The running tasks were asked to cancel; the threads end with them.
    ThreadPool.clear();
}

void TaskMng::AddTask(const TaskPtr& task) {
    if (!task) return;
    Post({task});
}

void TaskMng::AddTasks(const std::vector<TaskPtr>& tasks) {
    if (tasks.empty()) return;
    Post(tasks);
}

void TaskMng::Post(const std::vector<TaskPtr>& tasks) {
    const QString name = tasks.front() ? tasks.front()->TaskName() : QString();
    LogMng::AddToLog(kTaskMngSender, QStringLiteral("スレッド:ID=") + QString::number(ThreadID.load()) +
                                  QStringLiteral("にタスク:") + name + QStringLiteral("がポストされました"));
    std::lock_guard lock(*m_poolLock);
    Init();
    if (tasks.size() == 1)
        Tasks->AddTask(tasks.front());
    else
        Tasks->AddTasks(tasks);
    // A running first thread takes the task at its next look (its last look waits for this lock).
    ThreadPool.front()->Run();
    if (!StartWorkersAtOnce.load()) return;
    // One thread per waiting task, counting the running threads that hold no task yet (just
    // started, or at their last look, which waits for this lock) as already on their way.
    int32_t wanted = Tasks->Length();
    for (const auto& thread : ThreadPool) {
        if (thread->IsRunning() && !thread->GetCrTask()) --wanted;
    }
    for (const auto& thread : ThreadPool) {
        if (wanted <= 0) break;
        if (thread->IsRunning()) continue;
        if (thread->Run()) --wanted;
    }
}

void TaskMng::Init() {
    if (ThreadPool.empty()) {
        for (int32_t i = 0; i < ThreadCount; ++i) {
            auto thread = std::make_unique<TaskThread>(Tasks, m_poolLock);
            thread->Priority = Priority;
            // The threads end before the manager's members (the destructor joins them last).
            thread->OnOutOfWork = [this] { WorkerOutOfWork(); };
            thread->LingerMillSec = [this] { return IdleWorkerLingerMillSec.load(); };
            ThreadPool.push_back(std::move(thread));
        }
    }
    // Polling needs an event loop; without an application only the first thread works.
    if (!QCoreApplication::instance()) return;
    // The poster holds the manager, so it cannot be ending here.
    if (!m_hold) m_hold = shared_from_this();
    if (!TimerUD) {
        TimerUD = new AutoUpdater(m_hold);
        TaskViewerOpenTimeMicsec = Microseconds() + kViewerDelayMicroseconds;
        TimerUD->StartPolling();
    }
}

void TaskMng::WorkerOutOfWork() {
    // The worker out of work is the only one left working and nothing waits: the work has ended.
    // A worker must not take a strong reference (it could become the last and end the manager on
    // its own thread), so the main thread looks again and lets the hold go.
    if (!m_hold || RunningThreadCount_NoLock() > 1 || Tasks->Length() > 0) return;
    MainThread::Post([weak = weak_from_this()] {
        if (const std::shared_ptr<TaskMng> self = weak.lock()) self->LetGoIfIdle();
    });
}

void TaskMng::LetGoIfIdle() {
    std::shared_ptr<TaskMng> hold;  // let go after the lock (the caller still holds the manager)
    std::lock_guard lock(*m_poolLock);
    if (RunningThreadCount_NoLock() == 0 && Tasks->Length() == 0) hold = std::move(m_hold);
}

std::vector<TaskPtr> TaskMng::GetCrTask() const {
    std::vector<TaskPtr> current;
    std::lock_guard lock(*m_poolLock);
    for (const auto& thread : ThreadPool) {
        if (TaskPtr task = thread->GetCrTask()) current.push_back(std::move(task));
    }
    return current;
}

int32_t TaskMng::RunningThreadCount() const {
    std::lock_guard lock(*m_poolLock);
    return RunningThreadCount_NoLock();
}

int32_t TaskMng::RunningThreadCount_NoLock() const {
    return int32_t(std::count_if(ThreadPool.begin(), ThreadPool.end(),
                                 [](const auto& thread) { return thread->IsRunning(); }));
}

bool TaskMng::IsRunning() const { return Tasks->Length() > 0 || RunningThreadCount() > 0; }

bool TaskMng::HasVisibleWork() const {
    std::lock_guard lock(*m_poolLock);
    // One look under the queue's lock: a worker takes a task and holds it in one step under that
    // lock, so a task on its way from the queue to a worker is seen in one place or the other.
    return Tasks->HasVisibleTask([this] {
        return std::any_of(ThreadPool.begin(), ThreadPool.end(),
                           [](const auto& thread) { return thread->HoldsVisibleTask(); });
    });
}

void TaskMng::CancelAllTask() {
    Tasks->Clear();
    for (const TaskPtr& task : GetCrTask()) {
        try {
            task->ReqCancel();
        } catch (...) {
            const RuntimeException failure = ToRuntimeException(std::current_exception());
            ErrMng::LogError(kTaskMngSender, QStringLiteral("Task[") + task->TaskName() +
                                          QStringLiteral("]の処理キャンセルで例外が発生しました : ") +
                                          failure.Message());
        }
    }
}

void TaskMng::Update() {
    // The timer drops its hold on the manager when the manager goes idle.
    const std::shared_ptr<TaskMng> self = weak_from_this().lock();
    bool started = false;
    bool idle = false;
    bool viewerDue = false;
    {
        std::lock_guard lock(*m_poolLock);
        int32_t running = RunningThreadCount_NoLock();
        if (Tasks->Length() > 0 && running < int32_t(ThreadPool.size())) {
            for (const auto& thread : ThreadPool) {
                if (thread->IsRunning()) continue;
                started = thread->Run();
                if (started) ++running;
                break;
            }
        }
        viewerDue = ShouldShowTaskViewer && TaskViewerOpenTimeMicsec < Microseconds();
        // A queue that still holds tasks (a thread that could not start) keeps the manager active.
        idle = running == 0 && Tasks->Length() == 0;
    }
    if (started) LogMng::AddToLog(kTaskMngSender, QStringLiteral("Activete an additional thread."));
    if (viewerDue) UpdateViewer();
    if (idle) Close();
}

void TaskMng::UpdateViewer() {
    try {
        const std::vector<TaskPtr> current = GetCrTask();
        const TaskPtr lead = current.empty() ? nullptr : current.front();
        const int32_t waiting = Tasks->Length();
        if (waiting == 0 && !lead) {
            if (m_viewer) {
                LogMng::AddToLog(kTaskMngSender, QStringLiteral("スレッド") + QString::number(ThreadID.load()) +
                                              QStringLiteral("のビューアをクローズします"));
                CloseViewer();
            }
            return;
        }
        if (lead && !lead->Visible()) return;
        if (!m_viewer) {
            LogMng::AddToLog(kTaskMngSender, QStringLiteral("スレッド") + QString::number(ThreadID.load()) +
                                          QStringLiteral("のビューアをオープンします"));
            m_viewer = new WinTaskViewer();
            const QRect area = MainScreenArea();
            m_viewer->move(area.x() + area.width() - m_viewer->width() - kViewerMargin,
                           area.y() + area.height() - m_viewer->height() - kViewerMargin);
            m_viewer->Show();
        }
        WinTaskViewer* viewer = m_viewer.data();
        const int oldHeight = viewer->height();
        viewer->Update(current, waiting);
        // The window grows and shrinks at its bottom edge; keep that edge where it was, so that
        // more rows never hang below the screen.
        if (m_viewer && viewer->height() != oldHeight) {
            const QRect area = MainScreenArea();
            const int top = std::max(area.y(), viewer->y() + oldHeight - viewer->height());
            viewer->move(viewer->x(), top);
        }
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(QStringLiteral("TaskM"), QStringLiteral("UpdateViewer * ") + failure.Message());
    }
}

void TaskMng::CloseViewer() {
    QPointer<WinTaskViewer> viewer = std::exchange(m_viewer, nullptr);
    if (!viewer) return;
    if (viewer->HasClosed()) {
        viewer->deleteLater();
        return;
    }
    // A shown window fades out first and goes when it has really closed.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->close();
}

void TaskMng::Close() {
    AutoUpdater* timer = nullptr;
    std::shared_ptr<TaskMng> hold;  // the caller (Update) still holds the manager
    {
        std::lock_guard lock(*m_poolLock);
        // A post that came after the caller's look keeps the manager active.
        if (RunningThreadCount_NoLock() > 0 || Tasks->Length() > 0) return;
        timer = std::exchange(TimerUD, nullptr);
        hold = std::move(m_hold);
    }
    if (timer) {
        timer->Release();
        timer->deleteLater();
    }
    if (m_viewer) {
        LogMng::AddToLog(kTaskMngSender, QStringLiteral("スレッド") + QString::number(ThreadID.load()) +
                                      QStringLiteral("のビューアをクローズします"));
        CloseViewer();
    }
    LogMng::AddToLog(kTaskMngSender, QStringLiteral("スレッド:ID=") + QString::number(ThreadID.load()) +
                                  QStringLiteral("は全てのタスクを終了したため待機状態に入ります"));
}

WinTaskViewer* TaskMng::Viewer() const { return m_viewer.data(); }

bool TaskMng::IsActive() const {
    std::lock_guard lock(*m_poolLock);
    return TimerUD != nullptr;
}

AutoUpdater* TaskMng::Timer() const {
    std::lock_guard lock(*m_poolLock);
    return TimerUD;
}

int32_t TaskMng::PoolSize() const {
    std::lock_guard lock(*m_poolLock);
    return int32_t(ThreadPool.size());
}

int32_t TaskMng::WaitingCount() const { return Tasks->Length(); }

double TaskMng::TaskViewerOpenTime() const {
    std::lock_guard lock(*m_poolLock);
    return TaskViewerOpenTimeMicsec;
}

bool TaskMng::WaitUntilThreadsEnded(int timeoutMs) const {
    std::vector<TaskThread*> threads;
    {
        std::lock_guard lock(*m_poolLock);
        for (const auto& thread : ThreadPool) threads.push_back(thread.get());
    }
    // Threads are never destroyed while the manager lives.
    for (TaskThread* thread : threads) {
        if (!thread->WaitUntilEnded(timeoutMs)) return false;
    }
    return true;
}
