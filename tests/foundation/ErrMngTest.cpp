/*
 * Checks how errors travel from the ErrMng calls to the system log, then to a message box or a
 * report window, and from the chosen answer to quitting or going on. The fixture swaps the outer
 * ends for recorders: a sink collects log lines, a fake application notes sleeps and quits, and
 * responders answer in place of the user. Tests install their responder before raising an error
 * and then compare the recorded texts, levels and order. The last test opens the real report
 * window and presses its buttons from a timer.
 */
#include <thread>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "ErrorTestSupport.h"
#include "foundation/AppVersion.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "foundation/TavraSystemReport.h"
#include "foundation/WinPlainErrReport.h"
#include "framework/Hook.h"

namespace {

// Lines are separated by a carriage return, and the dialog test compares the whole text.
const QString kErrorMessage =
    QStringLiteral("想定外の問題が発生しました。継続することも可能ですが一旦終了することを推薦します。\r"
                   "繰り返し発生する場合開発者に報告して下さい。");

// Replaces the frames captured at construction with a fixed list, so that expected texts can be
// written out in full.
RuntimeException MakeException(const QString& message, const QStringList& stack) {
    RuntimeException e(message);
    e.SetStack(stack);
    return e;
}

// TearDown runs before the members are destroyed, so the log is reset while the capture and the
// fake application are still installed. The members then go in reverse order: application,
// capture, hooks.
class ErrMngTest : public ::testing::Test {
protected:
    void TearDown() override { ResetLog(); }
    // Whatever a test installs goes when it ends.
    ScopedHook<&ModMessage::SetResponder> m_responder;
    ScopedHook<&TavraSystemReport::SetWindowFunction> m_reportWindow;
    SyslogCapture syslog;
    FakeApp app;
};

TEST_F(ErrMngTest, SyslogLinesCarryTheirTextsAndLevels) {
    // Error asks a question after logging; answering "go on" here lets the call return without a
    // user.
    ModMessage::SetResponder([](const MessageRequest&) { return QStringLiteral("続行"); });
    ErrMng::LogError(QStringLiteral("TCast"), QStringLiteral("MakeSizeStr"));
    ErrMng::Error(QStringLiteral("ShowMsg"));
    // The percent signs must come through unchanged: the text is not used as a format.
    ErrMng::Syslog(1003, QStringLiteral("50% done %s"));
    // The cast picks the exception overload. A null exception writes nothing, which is why five
    // calls leave four lines below.
    ErrMng::Syslog(1006, static_cast<const RuntimeException*>(nullptr));
    const RuntimeException e = MakeException(QStringLiteral("boom"), {QStringLiteral("f1")});
    ErrMng::Syslog(1006, &e);

    const std::vector<std::pair<int32_t, QString>> expected{
        {1006, QStringLiteral("[err] sender=TCast,msg=MakeSizeStr")},
        {1003, QStringLiteral("[err] msg=ShowMsg")},
        {1003, QStringLiteral("50% done %s")},
        {1006, QStringLiteral("boom\rstacktrace:\r  f1")},
    };
    EXPECT_EQ(syslog.Lines(), expected);
}

TEST_F(ErrMngTest, ExceptionTextPutsEveryFrameOnAnIndentedLine) {
    struct Case {
        QString message;
        QStringList stack;
        QString text;
    };
    // With no frames the heading and the two-space indent still appear, so the text ends in
    // blanks.
    const std::vector<Case> cases{
        {QStringLiteral("boom"), {}, QStringLiteral("boom\rstacktrace:\r  ")},
        {QStringLiteral("boom"), {QStringLiteral("a()")}, QStringLiteral("boom\rstacktrace:\r  a()")},
        {QStringLiteral("NilObject"),
         {QStringLiteral("a()"), QStringLiteral("b(int)"), QStringLiteral("main")},
         QStringLiteral("NilObject\rstacktrace:\r  a()\r  b(int)\r  main")},
        {QString(), {QStringLiteral("x")}, QStringLiteral("\rstacktrace:\r  x")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrMng::ExceptionSyslogText(MakeException(c.message, c.stack)), c.text);
    }
    // A real exception carries the frames captured where it was made.
    const RuntimeException captured(QStringLiteral("here"));
    EXPECT_FALSE(captured.Stack().isEmpty());
    EXPECT_TRUE(ErrMng::ExceptionSyslogText(captured).startsWith(QStringLiteral("here\rstacktrace:\r  ")));
}

TEST_F(ErrMngTest, ErrorDialogQuitsWithNonZeroStatusOrGoesOn) {
    struct Case {
        QString answer;
        QStringList calls;
    };
    for (const Case& c : {Case{QStringLiteral("終了"), {QStringLiteral("quit 1")}}, Case{QStringLiteral("続行"), {}}}) {
        SCOPED_TRACE(c.answer.toStdString());
        // Takes over from the fixture's application for one case and hands back at the end of the
        // loop body, so the quit of the first case cannot show up in the second.
        FakeApp localApp;
        std::vector<MessageRequest> asked;
        size_t syslogLinesWhenAsked = 0;
        ModMessage::SetResponder([&](const MessageRequest& r) {
            asked.push_back(r);
            // Sampled while the question is being asked; a count taken after Error returns could
            // not tell which came first.
            syslogLinesWhenAsked = syslog.Lines().size();
            return c.answer;
        });
        // The capture is shared by both cases, so counts are compared with this starting value.
        const size_t before = syslog.Lines().size();
        ErrMng::Error(QStringLiteral("ShowMsg"));

        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(syslogLinesWhenAsked, before + 1) << "the system log is written before the dialog";
        const MessageRequest& r = asked[0];
        EXPECT_EQ(r.title, QStringLiteral("タヴラ"));
        EXPECT_EQ(r.message, kErrorMessage);
        EXPECT_EQ(r.explanation, QStringLiteral("エラー詳細：\rShowMsg"));
        EXPECT_EQ(r.buttons, (QStringList{QStringLiteral("終了"), QStringLiteral("続行")}));
        EXPECT_EQ(r.icon, 3);
        EXPECT_EQ(r.boxIcon, QMessageBox::Critical);
        EXPECT_EQ(localApp.Calls(), c.calls);
    }
}

TEST_F(ErrMngTest, AFailureInsideTheErrorDialogOpensNoSecondDialog) {
    // Re-entered while its dialog runs: only the system-log line.
    int dialogs = 0;
    ModMessage::SetResponder([&](const MessageRequest&) {
        ++dialogs;
        // Runs on the same thread while the outer call is still waiting for its answer.
        ErrMng::Error(QStringLiteral("inner"));
        return QStringLiteral("続行");
    });
    ErrMng::Error(QStringLiteral("outer"));
    EXPECT_EQ(dialogs, 1);

    // A dialog that keeps failing: the message box reports "ShowMsg", which is not shown again,
    // and the first caller goes on.
    dialogs = 0;
    // The return type is spelled out because a body that only throws would be deduced as void.
    ModMessage::SetResponder([&](const MessageRequest&) -> QString {
        ++dialogs;
        throw NilObjectException(QStringLiteral("dialog"));
    });
    ErrMng::Error(QStringLiteral("again"));
    EXPECT_EQ(dialogs, 1);
    // Neither the "go on" answer nor the failed dialog leads to a quit.
    EXPECT_TRUE(app.Calls().isEmpty());

    QStringList texts;
    for (const auto& [level, text] : syslog.Lines()) {
        EXPECT_EQ(level, 1003);
        texts << text;
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("[err] msg=outer"), QStringLiteral("[err] msg=inner"),
                                  QStringLiteral("[err] msg=again"), QStringLiteral("[err] msg=ShowMsg")}));

    // The guard is released: the next error shows its dialog.
    ModMessage::SetResponder([&](const MessageRequest&) {
        // The counter still holds 1 from the failing dialog, so one more dialog makes 2.
        ++dialogs;
        return QStringLiteral("続行");
    });
    ErrMng::Error(QStringLiteral("later"));
    EXPECT_EQ(dialogs, 2);
}

TEST_F(ErrMngTest, ErrorFromAWorkerShowsItsDialogOnTheMainThread) {
    bool onMainThread = false;
    ModMessage::SetResponder([&](const MessageRequest&) {
        onMainThread = QThread::currentThread() == qApp->thread();
        return QStringLiteral("終了");
    });
    // The main thread has to process events while the worker is inside Error, since the dialog is
    // shown here.
    QEventLoop loop;
    std::thread worker([&] {
        ErrMng::Error(QStringLiteral("worker"));
        // Posted after Error has returned, and queued so that it is handled by the main thread's
        // loop, even if the worker finishes before exec starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a hang fails the checks below
    loop.exec();
    // The worker refers to the local loop, so it must end before that goes out of scope.
    worker.join();
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(app.Calls(), QStringList{QStringLiteral("quit 1")});
}

TEST_F(ErrMngTest, UncaughtExceptionQuitsOneSecondAfterTheReportWhenAsked) {
    struct Case {
        bool quit;
        QStringList calls;
    };
    for (const Case& c : {Case{true, {QStringLiteral("sleep 1000"), QStringLiteral("quit 1")}}, Case{false, {}}}) {
        SCOPED_TRACE(c.quit);
        FakeApp localApp;
        QStringList reports;
        QStringList callsWhenShown;
        TavraSystemReport::SetWindowFunction([&](const QString& report) {
            reports << report;
            // An empty snapshot at this point proves that the sleep and the quit come after the
            // report.
            callsWhenShown = localApp.Calls();
            return c.quit;
        });
        const size_t before = syslog.Lines().size();
        const RuntimeException e = MakeException(QStringLiteral("Nil"), {QStringLiteral("f()"), QStringLiteral("g()")});
        // The result is true for both answers; the answer only decides whether the sleep of 1000
        // and the quit follow.
        EXPECT_TRUE(ErrMng::Error(e));

        ASSERT_EQ(reports.size(), 1);
        // Only the end is compared, because the report begins with version details that depend on
        // the build and the machine. Frames are not indented here, unlike in the system-log line
        // checked below.
        EXPECT_TRUE(reports[0].endsWith(QStringLiteral("\r\rExcptionReport:\rNil\rStackTrace:\rf()\rg()")));
        EXPECT_TRUE(callsWhenShown.isEmpty());
        EXPECT_EQ(localApp.Calls(), c.calls);
        const auto lines = syslog.Lines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), std::make_pair(1003, QStringLiteral("Nil\rstacktrace:\r  f()\r  g()")));
    }
}

TEST_F(ErrMngTest, ReportTextsHoldAppInfoMessageAndStack) {
    const QString info = TavraSystemReport::GetAppInfo();
    const QStringList infoLines = info.split(QChar(13));
    // Stops the test before the indexing below if the text does not split into three lines.
    ASSERT_EQ(infoLines.size(), 3);
    EXPECT_EQ(infoLines[0], QStringLiteral("Version      : ") + AppVersion::ShortVersion());
    EXPECT_EQ(infoLines[1], QStringLiteral("LongVersion  : ") + AppVersion::LongVersion());
    EXPECT_EQ(infoLines[2], QStringLiteral("OSVersion    : ") + TavraSystemReport::OSVersionText());
    EXPECT_TRUE(TavraSystemReport::OSVersionText().contains(QSysInfo::kernelVersion()));
    EXPECT_FALSE(info.contains(QChar(10)));

    EXPECT_EQ(TavraSystemReport::ErrorDetail(MakeException(QStringLiteral("boom"), {QStringLiteral("a"), QStringLiteral("b")})),
              QStringLiteral("AppInfo:\r") + info + QStringLiteral("\r\rExcptionReport:\rboom\rStackTrace:\ra\rb"));
    // An empty stack leaves the heading with nothing after it, not even the indent that the
    // system-log text keeps.
    EXPECT_EQ(TavraSystemReport::ErrorDetail(MakeException(QStringLiteral("boom"), {})),
              QStringLiteral("AppInfo:\r") + info + QStringLiteral("\r\rExcptionReport:\rboom\rStackTrace:\r"));
}

TEST_F(ErrMngTest, ReportWindowAnswersTheButtonChosen) {
    struct Case {
        bool pressQuit;
        bool answer;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.pressQuit);
        QString shown;
        bool modal = false;
        // Queued before the window opens, because OpenExceptionWindow blocks until a button is
        // chosen; the zero timer fires inside the window's own event loop.
        QTimer::singleShot(0, [&] {
            WinPlainErrReport* window = WinPlainErrReport::Current();
            if (!window) {
                ADD_FAILURE() << "no report window";
                // Closes whatever else is modal, so that the blocked call can return and the test
                // fails instead of hanging.
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                return;
            }
            // State and text are copied before the click, since the window is gone once the call
            // returns.
            modal = window->isModal() && window->isVisible();
            shown = window->ReportField()->toPlainText();
            EXPECT_TRUE(window->ReportField()->isReadOnly());
            (c.pressQuit ? window->QuitButton() : window->ContinueButton())->click();
        });
        const bool answer = TavraSystemReport::OpenExceptionWindow(
            MakeException(QStringLiteral("壊れた値"), {QStringLiteral("f()"), QStringLiteral("g()")}));
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(modal);
        // The text field gives back line feeds where the report has carriage returns.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("AppInfo:\n")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\n\nExcptionReport:\n壊れた値\nStackTrace:\nf()\ng()")));
        EXPECT_EQ(WinPlainErrReport::Current(), nullptr);
    }
}

}  // namespace
