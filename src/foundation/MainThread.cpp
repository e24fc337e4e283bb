#include "foundation/MainThread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QThread>

#include "framework/TsanAnnotations.h"

namespace MainThread {

bool IsMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool HasWidgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void RunBlocking(const std::function<void()>& work) {
    if (IsMainThread()) {
        work();
        return;
    }
    // A queued call with our own wait rather than a blocking queued connection: the hand-over
    // goes through std::mutex and std::condition_variable, which the thread sanitizer follows.
    struct Call {
        std::mutex mutex;
        std::condition_variable finished;
        const std::function<void()>* work = nullptr;
        std::exception_ptr failure;
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    {
        std::lock_guard lock(call->mutex);
        call->work = &work;
    }
    Post([call] {
        const std::function<void()>* todo;
        {
            std::lock_guard lock(call->mutex);
            todo = call->work;
        }
        std::exception_ptr failure;
        try {
            (*todo)();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(call->mutex);
        call->failure = failure;
        call->done = true;
        call->finished.notify_all();
    });
    std::unique_lock lock(call->mutex);
    call->finished.wait(lock, [&] { return call->done; });
    if (call->failure) std::rethrow_exception(call->failure);
}

void Post(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    // Marked for the thread sanitizer: Qt's event queue orders the poster's writes before the
    // call, but under a lock the sanitizer does not see.
    QMetaObject::invokeMethod(app, TsanAnnotations::HandOver(std::move(work)), Qt::QueuedConnection);
}

}  // namespace MainThread
