#include "platform/SessionBusWarmUp.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include <mutex>
#include <thread>

#include "platform/ThreadPlacement.h"

namespace {

struct Connecting {
    std::mutex mutex;
    std::thread thread;  // guarded by mutex
    bool started = false;  // guarded by mutex
};

Connecting& TheConnecting() {
    static Connecting connecting;
    return connecting;
}

}  // namespace

namespace SessionBusWarmUp {

bool BridgedPlatform(const QString& platformName) {
    return platformName == QStringLiteral("xcb") || platformName.startsWith(QStringLiteral("wayland"));
}

void Start() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !BridgedPlatform(QGuiApplication::platformName()))
        return;
    Connecting& connecting = TheConnecting();
    const std::lock_guard<std::mutex> lock(connecting.mutex);
    if (connecting.started) return;
    connecting.started = true;
    // Most of its time is the bus's answer; it leaves the main thread's processor all the same.
    connecting.thread = ThreadPlacement::StartAside([] { (void)QDBusConnection::sessionBus(); });
}

void Wait() {
    Connecting& connecting = TheConnecting();
    const std::lock_guard<std::mutex> lock(connecting.mutex);
    if (connecting.thread.joinable()) connecting.thread.join();
}

}  // namespace SessionBusWarmUp
