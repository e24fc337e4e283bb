#include "foundation/AppBase.h"

#include "foundation/FadingWindow.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>

namespace {
AppBase g_standIn;
std::atomic<AppBase*> g_app{&g_standIn};
}  // namespace

int32_t AppBase::VersionNum() const {
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    // "4.1.2" gives 400 + 10 + 2 = 412; a missing or non-numeric part counts as 0.
    return part(0) * 100 + part(1) * 10 + part(2);
}

void AppBase::SleepCurrentThread(int32_t milliseconds) { QThread::msleep(milliseconds > 0 ? ulong(milliseconds) : 0); }

void AppBase::Quit(int32_t exitCode) {
    // Fading windows close at once from here on instead of fading out and holding up the quit.
    FadingWindow::SetAppQuitting(true);
    // Without a running loop exit() would do nothing, so such calls, and those from other threads,
    // end the process directly.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread() &&
        QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(exitCode);
        return;
    }
    std::exit(exitCode);
}

AppBase* App() { return g_app.load(std::memory_order_acquire); }

// The release pairs with App()'s acquire: a thread that reads the pointer also sees the object
// fully built.
void SetApp(AppBase* app) { g_app.store(app ? app : &g_standIn, std::memory_order_release); }
