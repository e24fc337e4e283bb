#include "tasks/CallbackExecutor.h"

#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

#include "foundation/ErrMng.h"
#include "foundation/KiriCallback.h"
#include "framework/TsanAnnotations.h"
#include "framework/Exceptions.h"

CallbackExecutor::CallbackExecutor(std::shared_ptr<KiriCallback> callback) : CB(std::move(callback)) {}

std::weak_ptr<CallbackExecutor> CallbackExecutor::Start(std::shared_ptr<KiriCallback> callback) {
    auto executor = std::make_shared<CallbackExecutor>(std::move(callback));
    std::weak_ptr<CallbackExecutor> weak = executor;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        executor->Event_Action();
        return weak;
    }
    // The queued call is the executor's hold on itself: it keeps the executor alive until it has
    // fired, and releases it with the event should the application go away first. Posting to the
    // application object hands the call to the main thread from any thread (marked for the thread
    // sanitizer, which cannot see the lock of Qt's event queue).
    QMetaObject::invokeMethod(app, TsanAnnotations::HandOver([locker = std::move(executor)]() mutable {
                                  locker->Event_Action();
                                  locker.reset();
                              }),
                              Qt::QueuedConnection);
    return weak;
}

void CallbackExecutor::Event_Action() {
    std::shared_ptr<KiriCallback> callback = std::exchange(CB, nullptr);
    if (!callback) return;
    try {
        callback->Execute(false);
    } catch (...) {
        // Execute swallows the callback's own failures; whatever still escapes must not reach the
        // event loop.
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(QStringLiteral("CallbackExecutor"), failure.Message());
    }
}
