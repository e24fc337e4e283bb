/*
 * Reaches the xcb connection that Qt owns, looking it up afresh on each call so that no pointer is
 * kept.
 */
#include "platform/DisplayConnection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace DisplayConnection {

xcb_connection_t* X11() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // An xcb connection that has failed stays failed, so it is treated like having none.
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

void Flush() {
    if (xcb_connection_t* connection = X11()) xcb_flush(connection);
}

}  // namespace DisplayConnection
