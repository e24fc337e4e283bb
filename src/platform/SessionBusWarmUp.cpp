#include "platform/SessionBusWarmUp.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include "platform/ThreadPlacement.h"

namespace {

ThreadPlacement::OnceAside& TheConnecting() {
    static ThreadPlacement::OnceAside connecting;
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
    // Most of its time is the bus's answer; it leaves the main thread's processor all the same.
    TheConnecting().Start([] { (void)QDBusConnection::sessionBus(); });
}

void Wait() { TheConnecting().Wait(); }

}  // namespace SessionBusWarmUp
