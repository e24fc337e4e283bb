#pragma once
// The environment for running the built program in a test: home and XDG folders inside the
// test's sandbox, no inherited display (the test's xvfb-run gives one), Qt on X11. Without a
// session bus, D-Bus would start one from the program's start (a fork from one of its threads; a
// sanitized child can then wait forever on a lock another thread held): the bus is marked absent.
#include <QProcessEnvironment>

#include "support/Sandbox.h"

inline QProcessEnvironment ProgramRunEnvironment(const Sandbox& box) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), box.Path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), box.Path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), box.Path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), box.Path(QStringLiteral("cache")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}
