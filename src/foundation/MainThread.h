#pragma once
// Handing work to the main thread. Windows, dialogs and the clipboard belong to the main thread;
// code on a worker that needs one of them runs that part here.
#include <functional>

namespace MainThread {
// True on the thread of the application object, and when no application object exists.
bool IsMainThread();
// True when a widget application runs (windows can be made).
bool HasWidgetApplication();
// Runs the work on the main thread and waits for it: at once when called there, else as a
// queued call that the caller waits for (it must hold no lock the main thread may wait for). An exception
// thrown by the work reaches the caller on its own thread.
void RunBlocking(const std::function<void()>& work);
// Runs the work on the main thread later (queued); at once when no application object exists.
void Post(std::function<void()> work);
}  // namespace MainThread
