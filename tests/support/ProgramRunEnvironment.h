#pragma once
// The environment for running the built program in a test: a user of its own in the test's
// sandbox (home and XDG folders, support/UserFolders.h, made there), no inherited display (the
// test's xvfb-run gives one), Qt on X11. Without a session bus, D-Bus would start one from the
// program's start (a fork from one of its threads; a sanitized child can then wait forever on a
// lock another thread held): the bus is marked absent.
#include <QProcessEnvironment>

#include "support/Sandbox.h"
#include "support/UserFolders.h"

inline QProcessEnvironment ProgramRunEnvironment(const Sandbox& box) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    UserFolders::Make(box.Root().NativePath(), [&env](const char* variable, const QString& path) {
        env.insert(QString::fromLatin1(variable), path);
    });
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}
