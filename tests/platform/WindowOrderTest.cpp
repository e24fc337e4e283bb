// The activation-order registry of top-level windows: show, activation, hide and close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWidget>

#include "platform/WindowOrder.h"

namespace {

// Gives the expected order a vector type, so that a braced list can be used inside the comparison
// macros.
std::vector<QWidget*> windowOrderOf(std::initializer_list<QWidget*> ws) { return ws; }

TEST(WindowOrder, FollowsShowActivationHideAndClose) {
    WindowOrder::Install();
    // The registry is shared by the whole process, so windows left from earlier tests are dropped
    // first.
    WindowOrder::ResetForTesting();
    QWidget a, b, c;
    a.show();
    b.show();
    c.show();
    // The window shown last stands first.
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&c, &b, &a}));
    EXPECT_EQ(WindowOrder::WindowCount(), 3);
    EXPECT_EQ(WindowOrder::Window(0), &c);
    EXPECT_EQ(WindowOrder::Window(3), nullptr);
    EXPECT_EQ(WindowOrder::Window(-1), nullptr);

    // The event is sent directly, so the test does not depend on the desktop really activating the
    // window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&a, &activate);
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&a, &c, &b}));

    c.hide();
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&a, &b}));
    a.close();
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&b}));
    // A window shown again comes in at the front and does not return to its former place.
    c.show();
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&c, &b}));
    {
        QWidget gone;
        gone.show();
        EXPECT_EQ(WindowOrder::WindowCount(), 3);
    }
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&c, &b})) << "a destroyed window leaves";
}

class RefusingWindow : public QWidget {
protected:
    // Ignoring the event makes close() leave the window open, so a close request alone must not
    // remove it from the order.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST(WindowOrder, ARefusedCloseKeepsTheWindowAndPopupsDoNotCount) {
    WindowOrder::Install();
    WindowOrder::ResetForTesting();
    RefusingWindow stays;
    stays.show();
    stays.close();
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&stays}));
    // A popup is a top-level widget for Qt, yet it must not enter the order.
    QWidget popup(nullptr, Qt::Popup);
    popup.show();
    EXPECT_EQ(WindowOrder::Windows(), windowOrderOf({&stays}));
    QWidget child(&stays);
    child.show();
    EXPECT_EQ(WindowOrder::WindowCount(), 1) << "child widgets are no windows";
}

}  // namespace
