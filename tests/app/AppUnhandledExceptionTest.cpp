// An exception that an event handler lets through, delivered the way the program's Qt application
// delivers every event: the error-report window comes once, "続行" goes on, and the next
// delivery to the same object works.
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppQApplication.h"
#include "feedback/ErrorReportAnswerer.h"
#include "feedback/WinAppErrReport.h"
#include "foundation/TavraSystemReport.h"
#include "framework/Exceptions.h"
#include "framework/Hook.h"

namespace {

class Thrower : public QObject {
public:
    bool throwing = true;
    int handled = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        if (throwing) throw RuntimeException(QStringLiteral("イベント処理の例外"));
        ++handled;
        return true;
    }
};

TEST(AppUnhandledExceptionTest, AnExceptionLetThroughReachesTheErrorWindowOnceAndTheProgramGoesOn) {
    ErrorReportAnswerer report;

    for (const bool withApplicationObject : {true, false}) {
        SCOPED_TRACE(withApplicationObject ? "through the application object" : "straight to the error manager");
        std::unique_ptr<ScopedApp> app = withApplicationObject ? std::make_unique<ScopedApp>() : nullptr;
        // As the start-up installs it (a new application object puts the plain window back).
        ScopedHook<&TavraSystemReport::SetWindowFunction> scoped(&WinAppErrReport::Ask);
        report.shown = 0;
        Thrower thrower;
        QEvent event(QEvent::User);
        EXPECT_FALSE(AppQApplication::DeliverGuarded([&] { return QCoreApplication::sendEvent(&thrower, &event); }));
        EXPECT_EQ(report.shown, 1);
        EXPECT_TRUE(report.detail.contains(QStringLiteral("イベント処理の例外"))) << report.detail.toStdString();

        thrower.throwing = false;
        QEvent next(QEvent::User);
        EXPECT_TRUE(AppQApplication::DeliverGuarded([&] { return QCoreApplication::sendEvent(&thrower, &next); }));
        EXPECT_EQ(thrower.handled, 1);
        EXPECT_EQ(report.shown, 1);
    }
}

}  // namespace
