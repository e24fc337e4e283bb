#pragma once
// Helpers of the manager, progress window and delayed-task tests: a gate that task work waits at
// until the test opens it, a completion-callback probe, tasks made of both, and a look at the
// debug log's rows.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/KiriCallback.h"
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "tasks/AutoUpdater.h"
#include "tasks/FunctionTask.h"

namespace tasktest {

// Long enough that no real tick comes while a test runs: tests tick by hand.
constexpr int kNoTickMs = 24 * 60 * 60 * 1000;
// Upper bound of every wait for another thread; a test that reaches it has failed.
constexpr int kWaitMs = 20000;

// Work waits here until the test (or the task's cancel request) opens the gate.
class Gate {
public:
    void Open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// The target of completion callbacks: counts the calls per name and notes whether each came on
// the main thread.
class CallbackProbe : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Done(const QString& name) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offMainThread;
        calls << name;
        emit Called(name);
    }
    // Runs the event loop until at least n calls have come, at most kWaitMs.
    bool WaitForCalls(int n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (calls.size() < n) {
            QSignalSpy spy(this, &CallbackProbe::Called);
            QCoreApplication::sendPostedEvents();
            if (calls.size() >= n) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            if (left.count() <= 0 || !spy.wait(int(left.count()))) return calls.size() >= n;
        }
        return true;
    }
    KiriCallbackPtr CallbackFor(const QString& name) {
        auto args = std::make_shared<std::vector<QVariant>>(std::vector<QVariant>{QVariant(name)});
        return std::make_shared<KiriCallback>(this, QStringLiteral("Done"), args);
    }

    QStringList calls;
    int offMainThread = 0;

signals:
    void Called(const QString& name);
};

// A task with a name, a callback to the probe (when given) and work.
inline std::shared_ptr<FunctionTask> MakeTask(const QString& name, FunctionTask::Work work,
                                              CallbackProbe* probe = nullptr) {
    auto task = std::make_shared<FunctionTask>(std::move(work), name);
    if (probe) task->SetOnFinish(probe->CallbackFor(name));
    return task;
}

// Counts events from any thread; the test waits for a number of them.
class Counter {
public:
    void Add() {
        {
            std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_cv.notify_all();
    }
    int Count() const {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool WaitFor(int n) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_count >= n; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_count = 0;
};

// A task that waits at the gate; its cancel request opens the gate. When entered is given, it is
// opened as the work begins.
inline std::shared_ptr<FunctionTask> MakeGatedTask(const QString& name, std::shared_ptr<Gate> gate,
                                                   CallbackProbe* probe = nullptr, Variant result = Variant(),
                                                   std::shared_ptr<Gate> entered = nullptr) {
    auto task = MakeTask(
        name,
        [gate, result, entered](FunctionTask&, const Variant&) {
            if (entered) entered->Open();
            gate->Wait();
            return result;
        },
        probe);
    task->OnCanceled = [gate](FunctionTask&) { gate->Open(); };
    return task;
}

// Runs the deletions that closed windows and released timers asked for.
inline void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The messages of one sender in the debug log window (logging must be on).
inline QStringList LogMessages(const QString& sender) {
    LogMng::FlushPending();
    QStringList messages;
    WinTavraLog* window = WinTavraLog::Current();
    if (!window) return messages;
    for (int r = 0; r < window->RowCount(); ++r) {
        if (window->CellText(r, 1) == sender) messages << window->CellText(r, 2);
    }
    return messages;
}

// Logging on for a test's lifetime, with an empty log; off and closed afterwards.
class ScopedLog {
public:
    ScopedLog() {
        LogMng::FlushPending();
        LogMng::SetLogMng_ShouldShowLog(true);
        if (WinTavraLog* window = WinTavraLog::Current()) window->ClearRows();
    }
    ~ScopedLog() {
        LogMng::FlushPending();
        LogMng::SetLogMng_ShouldShowLog(false);
        if (WinTavraLog* window = WinTavraLog::Current()) window->close();
        RunDeferredDeletes();
    }
};

// No real polling ticks while it lives.
class ScopedNoTicks {
public:
    ScopedNoTicks() { AutoUpdater::SetPeriods(kNoTickMs, kNoTickMs); }
    ~ScopedNoTicks() {
        AutoUpdater::SetPeriods(100, 500);
        RunDeferredDeletes();
    }
};

}  // namespace tasktest
