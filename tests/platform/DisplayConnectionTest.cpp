// The program's own words with the display server, and the session bus connected ahead.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include "platform/DisplayConnection.h"
#include "platform/SessionBusWarmUp.h"

namespace {

TEST(DisplayConnectionTest, WithoutAnXServerThereIsNoConnection) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "an X server is there";
    EXPECT_EQ(DisplayConnection::X11(), nullptr);
    DisplayConnection::Flush();  // nothing to send, nothing to fail
}

// Runs under an X server only (xvfb-run with QT_QPA_PLATFORM=xcb): a second client watches the
// root window for a property the program's connection sets, which xcb would keep in its buffer
// until the program next waited for an answer.
TEST(DisplayConnectionTest, FlushSendsTheWaitingRequestsWithoutWaiting) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    xcb_connection_t* program = DisplayConnection::X11();
    ASSERT_NE(program, nullptr);
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(watcher));
    const char name[] = "TAVRA_FLUSH_TEST";
    xcb_intern_atom_reply_t* atomReply =
        xcb_intern_atom_reply(watcher, xcb_intern_atom(watcher, 0, std::strlen(name), name), nullptr);
    ASSERT_NE(atomReply, nullptr);
    const xcb_atom_t atom = atomReply->atom;
    std::free(atomReply);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(watcher)).data->root;
    const auto propertyLength = [&] {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(watcher, xcb_get_property(watcher, 0, root, atom, XCB_ATOM_STRING, 0, 16), nullptr);
        const int length = reply ? xcb_get_property_value_length(reply) : -1;
        std::free(reply);
        return length;
    };
    ASSERT_EQ(propertyLength(), 0);

    xcb_change_property(program, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_STRING, 8, 5, "flush");
    DisplayConnection::Flush();
    int length = 0;
    QElapsedTimer waited;
    waited.start();
    while ((length = propertyLength()) != 5 && waited.elapsed() < 3000) QThread::msleep(10);
    xcb_delete_property(watcher, root, atom);
    xcb_flush(watcher);
    xcb_disconnect(watcher);
    EXPECT_EQ(length, 5) << "the property set on the program's connection reached the server";
}

TEST(SessionBusWarmUpTest, OnlyPlatformsWithTheAccessibilityBridgeConnectAhead) {
    struct Case {
        const char* platform;
        bool bridged;
    };
    const Case cases[] = {{"xcb", true},      {"wayland", true}, {"wayland-egl", true}, {"offscreen", false},
                          {"minimal", false}, {"vnc", false},    {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(SessionBusWarmUp::BridgedPlatform(QString::fromLatin1(c.platform)), c.bridged) << c.platform;
}

}  // namespace
