#include "tasks/AutoUpdater.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "framework/TsanAnnotations.h"
#include "tasks/TaskMng.h"

namespace {
std::atomic<int> g_firstPeriodMs{100};
std::atomic<int> g_laterPeriodMs{500};
}  // namespace

AutoUpdater::AutoUpdater(const std::shared_ptr<TaskMng>& manager) : ParentTaskMng(manager) {
    setSingleShot(false);
    setInterval(g_firstPeriodMs.load());
    connect(this, &QTimer::timeout, this, &AutoUpdater::Event_Action);
    // Made on whichever thread posted; it ticks on the main thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

AutoUpdater::~AutoUpdater() {
    // Paired with the manager's mark before deleteLater, which may come from a worker.
    TsanAnnotations::Acquire(this);
}

void AutoUpdater::StartPolling() {
    if (QThread::currentThread() == thread()) {
        start();
        return;
    }
    // The timer was made on the posting thread; the marked hand-over orders its making before the
    // start for the thread sanitizer, which cannot see the lock of Qt's event queue.
    QMetaObject::invokeMethod(this, TsanAnnotations::HandOver([this] {
                                  if (!ParentTaskMng.expired()) start();
                              }),
                              Qt::QueuedConnection);
}

void AutoUpdater::Event_Action() {
    // The local reference keeps the manager alive through an Update that releases this timer.
    const std::shared_ptr<TaskMng> manager = ParentTaskMng.lock();
    if (!manager) {
        stop();
        return;
    }
    manager->Update();
    if (!ParentTaskMng.expired()) setInterval(g_laterPeriodMs.load());
}

void AutoUpdater::Release() {
    if (QThread::currentThread() == thread()) stop();
    ParentTaskMng.reset();
}

void AutoUpdater::SetPeriods(int firstMs, int laterMs) {
    g_firstPeriodMs.store(firstMs);
    g_laterPeriodMs.store(laterMs);
}

int AutoUpdater::FirstPeriodMs() { return g_firstPeriodMs.load(); }

int AutoUpdater::LaterPeriodMs() { return g_laterPeriodMs.load(); }
