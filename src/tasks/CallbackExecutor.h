#pragma once
// Brings a task's completion callback onto the main thread: Start may be called on any thread;
// the callback runs there once, at the next turn of the main event loop. The executor holds itself
// until it has fired, so the maker need not keep it; the returned weak reference only lets owners
// and tests see when it is gone. Failures of the callback are swallowed by KiriCallback::Execute;
// anything else that escapes is logged through ErrMng (never thrown into the event loop).
// Without an application object the callback runs at once on the calling thread.
#include <memory>

class KiriCallback;

class CallbackExecutor : public std::enable_shared_from_this<CallbackExecutor> {
public:
    // Arms an executor for the callback; a null callback fires as a no-op.
    static std::weak_ptr<CallbackExecutor> Start(std::shared_ptr<KiriCallback> callback);

    // Public only for std::make_shared; use Start.
    explicit CallbackExecutor(std::shared_ptr<KiriCallback> callback);
    CallbackExecutor(const CallbackExecutor&) = delete;
    CallbackExecutor& operator=(const CallbackExecutor&) = delete;

    // Runs the callback once and releases it (main thread; later calls do nothing).
    void Event_Action();

private:
    std::shared_ptr<KiriCallback> CB;
};
