// The error report and version check test windows, over the real error path and a loopback
// version server.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "DevToolsTestSupport.h"
#include "devtools/DevTestWindows.h"
#include "feedback/FeedbackTestSupport.h"
#include "feedback/LoopbackHttpServer.h"
#include "feedback/ErrorReportAnswerer.h"
#include "feedback/WinAppErrReport.h"
#include "foundation/ErrMng.h"
#include "foundation/TavraSystemReport.h"
#include "framework/Exceptions.h"
#include "framework/Hook.h"

TEST(DevReport, TheButtonsExceptionReachesTheErrorReportWithAStack) {
    DevToolsSandbox box;
    FeedbackSandbox feedback;
    // Sends the report window request to WinAppErrReport::Ask, so the test goes through the real
    // report and not a substitute.
    ScopedHook<&TavraSystemReport::SetWindowFunction> scoped(&WinAppErrReport::Ask);
    WinDebugSandBox_Report* w = WinDebugSandBox_Report::Instance();
    EXPECT_EQ(w->PushButton1()->text(), QStringLiteral("Exception"));
    // Must be in place before ErrMng::Error is called, since it is what answers the report that
    // call opens.
    ErrorReportAnswerer report;
    // The second press shows that an answered report leaves the button working; report.shown then
    // has to be 2.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        bool caught = false;
        try {
            // click() calls the button's handler directly, so the exception comes up through it to
            // the catch below without passing through an event loop.
            w->PushButton1()->click();
        } catch (const OutOfBoundsException& e) {
            caught = true;
            EXPECT_FALSE(e.Stack().isEmpty());
            EXPECT_TRUE(ErrMng::Error(e));
        }
        EXPECT_TRUE(caught);
        EXPECT_EQ(report.shown, press);
        const qsizetype trace = report.detail.indexOf(QStringLiteral("\rStackTrace:\r"));
        ASSERT_GT(trace, 0);
        EXPECT_TRUE(report.detail.contains(QStringLiteral("ExcptionReport:\r")));
        // The header is 13 characters long with its two carriage returns, so this needs at least
        // two more characters after it.
        EXPECT_GT(report.detail.size(), trace + 14);  // frames follow
        EXPECT_TRUE(w->isVisible());          // "続行" keeps the test window
    }
}

TEST(DevVerCheck, FieldsOnOpeningSetToPrefAndTheChecksAgainstALoopbackServer) {
    DevToolsSandbox box;
    FeedbackSandbox feedback;
    int requests = 0;
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        ++requests;
        // Offers a version older than the running one, so a completed check ends with the message
        // that no update is available.
        return LoopbackResponse::Page(200, "!ver=0001\n!url=http://127.0.0.1/\n!msg:\nold\n!end\n");
    });
    feedback.SetServer(server.Base());
    // Stored before the window is opened, because the fields take their values at that point.
    VerCheckMng::SetCheckIntervalDay(9);
    VerCheckMng::SetIgnoreVer(QStringLiteral("4.2.0"));
    VerCheckMng::SetLastCheckDate(std::nullopt);

    WinDebugSandBox_VerCheck* w = WinDebugSandBox_VerCheck::Instance();
    EXPECT_EQ(w->EFInterval()->text(), QStringLiteral("9"));
    EXPECT_EQ(w->EFIgnore()->text(), QStringLiteral("4.2.0"));
    EXPECT_EQ(w->STLast()->text(), QStringLiteral("(none)"));
    w->close();
    // Lets the close finish, so that the next Instance() opens a window that reads the stored date
    // afresh.
    DevSettle();
    VerCheckMng::SetLastCheckDate(0.0);  // never answered: a date of 0 seconds, shown as a date
    w = WinDebugSandBox_VerCheck::Instance();
    EXPECT_NE(w->STLast()->text(), QStringLiteral("(none)"));

    w->EFInterval()->setText(QStringLiteral("3"));
    w->EFIgnore()->clear();
    w->PushButton3()->click();
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 3);
    // Qt treats null and empty strings as equal here, so either form of a cleared field passes.
    EXPECT_EQ(VerCheckMng::IgnoreVer(), QString());
    // Saving the two fields must not touch the date of the last check.
    EXPECT_EQ(VerCheckMng::LastCheckDate(), std::optional<double>(0.0));

    w->PushButton1()->click();  // CheckNow: every outcome reported
    // The request is answered asynchronously, so the message has to be waited for before the
    // counters are read.
    ASSERT_TRUE(FeedbackWaitFor([&] { return feedback.messages.CountHolding(QStringLiteral("利用可能なアップデートはありません。")) == 1; }));
    EXPECT_EQ(requests, 1);
    ASSERT_TRUE(VerCheckMng::LastCheckDate());
    EXPECT_GT(*VerCheckMng::LastCheckDate(), 0.0);

    w->PushButton2()->click();  // CheckIfNeed right after: not due
    QTimer::singleShot(300, [] {});
    // The condition never becomes true on purpose: the events run for 300 ms, giving an unwanted
    // request time to reach the server and raise the count.
    FeedbackWaitFor([] { return false; }, 300);
    EXPECT_EQ(requests, 1);
}

// A damaged "LastCheckDate" (not a number, infinite, or far past any date) opens the window with
// "(none)" instead of converting it to whole seconds; a real date still shows as one.
TEST(DevVerCheck, ADamagedLastCheckDateShowsAsNone) {
    DevToolsSandbox box;
    FeedbackSandbox feedback;
    struct Case {
        double stored;
        bool shown;
    };
    // The finite bad values lie outside a signed 64-bit integer, whose limit is about 9.22e18, and
    // converting such a double is undefined in C++. 9.3e18 sits just past that limit, so a check
    // for NaN and infinity alone would let it through.
    const Case cases[] = {{std::nan(""), false},
                          {std::numeric_limits<double>::infinity(), false},
                          {-std::numeric_limits<double>::infinity(), false},
                          {1e300, false},
                          {-1e19, false},
                          {9.3e18, false},
                          {1767225600.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        VerCheckMng::SetLastCheckDate(c.stored);
        WinDebugSandBox_VerCheck* w = WinDebugSandBox_VerCheck::Instance();
        EXPECT_EQ(w->STLast()->text() != QStringLiteral("(none)"), c.shown) << w->STLast()->text().toStdString();
        w->close();
        // Each round needs a newly opened window, since the label is filled in on opening.
        DevSettle();
    }
    // Clears the date so that the last case does not stay stored after the test.
    VerCheckMng::SetLastCheckDate(std::nullopt);
}
