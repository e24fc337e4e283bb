// The error-report window and the comment window, offscreen: what each way out sends and
// answers, the detail's disclosure, and the press in the disabled comment area.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QToolButton>

#include "ErrorReportAnswerer.h"
#include "FeedbackTestSupport.h"
#include "LoopbackHttpServer.h"
#include "feedback/AppReportSocket.h"
#include "feedback/FeedbackServices.h"
#include "feedback/TavraSystemReportPost.h"
#include "feedback/WinAppErrReport.h"
#include "feedback/WinCommentReport.h"
#include "foundation/ErrMng.h"
#include "foundation/TavraSystemReport.h"
#include "framework/Hook.h"

namespace {

// Ties a sandbox to a loopback server, so the reports a window sends end in this process. A test
// takes the socket that TavraSystemReport::Soc() gives, works the window, then hands that socket
// to SentSince(): a different pointer afterwards means a report was started, and its pMsg is the
// body to compare.
class ReportWindows : public ::testing::Test {
protected:
    void SetUp() override { box.SetServer(server.Base()); }
    // The body of the last report started after `before`, or a null text when none was.
    QString SentSince(AppReportSocket* before) const {
        // No waiting is needed here: pMsg is read from the socket itself, whether or not the
        // request has reached the server yet.
        AppReportSocket* now = TavraSystemReport::Soc();
        return now && now != before ? now->pMsg : QString();
    }

    // Declared before the server, so the server is destroyed first and the sandbox is still there
    // while it goes.
    FeedbackSandbox box;
    // The request is ignored and every report is answered with 200, so a report started here can
    // run through to its success message.
    LoopbackHttpServer server{[](const LoopbackRequest&) { return LoopbackResponse::Page(200, "ok"); }};
};

// Crosses the tick with the two buttons, since neither may influence the other: the tick alone
// decides whether a report goes, the button alone what GetShouldQuit() answers.
TEST_F(ReportWindows, ErrReportCloseWithSelectedMatrix) {
    const QString detail = QStringLiteral("AppInfo:\rVersion      : 4.0.0\r\rExcptionReport:\rboom\rStackTrace:\rf()");
    struct Case {
        const char* name;
        bool send;
        bool quit;
    };
    for (const Case& c : {Case{"continue, no report", false, false}, Case{"quit, no report", false, true},
                          Case{"continue, report", true, false}, Case{"quit, report", true, true}}) {
        SCOPED_TRACE(c.name);
        WinAppErrReport window;
        window.SetReport(detail);
        window.show();
        // The carriage returns must survive the way into the window and out again, because the
        // expected body below is built from the same string.
        EXPECT_EQ(window.Report(), detail);
        window.CBSendReport()->setChecked(c.send);
        // Taken anew in each pass. In the last case it is the socket of the "continue, report"
        // case, so that earlier report cannot be mistaken for a new one.
        AppReportSocket* before = TavraSystemReport::Soc();
        (c.quit ? window.PushButton2() : window.PushButton1())->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.GetShouldQuit(), c.quit);
        // No comment was typed, so nothing stands between the return after "*Comment:" and the one
        // before "*Report:", which gives the two returns in a row.
        if (c.send)
            EXPECT_EQ(SentSince(before), QStringLiteral("*Comment:\r\r*Report:") + detail);
        else
            EXPECT_TRUE(SentSince(before).isNull());
    }
}

// Escape and the close box are no way around the buttons: each answers as 続行, and a ticked
// report with its comment is sent.
TEST_F(ReportWindows, EscapeAndTheCloseBoxAnswerAsContinueAndSendWhatWasTicked) {
    const QString detail = QStringLiteral("AppInfo:\rdetail");
    for (const bool escape : {true, false}) {
        for (const bool send : {true, false}) {
            SCOPED_TRACE(std::string(escape ? "escape" : "close box") + (send ? ", report" : ", no report"));
            WinAppErrReport window;
            window.SetReport(detail);
            window.show();
            window.CBSendReport()->setChecked(send);
            // Set in the passes without a tick as well: a written comment alone must not cause a
            // report.
            window.EFComment()->setPlainText(QStringLiteral("開いて閉じた"));
            AppReportSocket* before = TavraSystemReport::Soc();
            // The server gathers requests over all four passes, so the wait below is relative. The
            // ticked close box pass starts with 1 request and waits for 2.
            const qsizetype requests = server.Requests().size();
            if (escape)
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.close();
            EXPECT_FALSE(window.isVisible());
            EXPECT_FALSE(window.GetShouldQuit());
            if (send) {
                EXPECT_EQ(SentSince(before), QStringLiteral("*Comment:\r開いて閉じた\r*Report:") + detail);
                // It reaches the server.
                ASSERT_TRUE(FeedbackWaitFor([&] { return server.Requests().size() == requests + 1; }));
                QByteArray body = server.Requests().last().body;
                // Form encoding writes a space as "+", which fromPercentEncoding() leaves alone.
                // The pluses are replaced before decoding, as afterwards a real plus, sent as %2B,
                // could not be told from a space.
                EXPECT_TRUE(QUrl::fromPercentEncoding(body.replace('+', ' ')).contains(QStringLiteral("開いて閉じた")));
            } else {
                EXPECT_TRUE(SentSince(before).isNull());
            }
        }
    }
}

// Two windows are used: the first is unticked again after typing and must send nothing, the second
// is opened for writing by a mouse press alone and must send what its editors hold at the end.
TEST_F(ReportWindows, ErrReportCommentAndEditedDetail) {
    WinAppErrReport window;
    window.SetReport(QStringLiteral("AppInfo:\rdetail"));
    window.show();
    // Typed, then the box turned off: nothing is sent, the text stays.
    window.CBSendReport()->setChecked(true);
    EXPECT_TRUE(window.EFComment()->isEnabled());
    QTest::keyClicks(window.EFComment(), QStringLiteral("steps "));
    // QTest's keyClicks() turns each character into Latin-1, so the Japanese part is inserted
    // directly. It lands at the cursor, behind the typed "steps ".
    window.EFComment()->insertPlainText(QStringLiteral("手順"));
    window.CBSendReport()->setChecked(false);
    EXPECT_FALSE(window.EFComment()->isEnabled());
    AppReportSocket* before = TavraSystemReport::Soc();
    window.CloseWithSelected(false);
    EXPECT_TRUE(SentSince(before).isNull());
    EXPECT_EQ(window.EFComment()->toPlainText(), QStringLiteral("steps 手順"));

    // A press in the disabled area turns the box on; an edited detail and a two-line comment go.
    WinAppErrReport second;
    second.SetReport(QStringLiteral("AppInfo:\rdetail"));
    second.show();
    ASSERT_FALSE(second.EFComment()->isEnabled());
    // The press goes to the viewport, the child that receives a text editor's mouse events.
    // QWidget drops mouse events while it is disabled, so the window has to notice this one before
    // the ordinary mouse handlers.
    QTest::mousePress(second.EFComment()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(second.EFComment()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(second.CBSendReport()->isChecked());
    EXPECT_TRUE(second.EFComment()->isEnabled());
    // What the user types next lands in the area that press opened.
    EXPECT_EQ(second.focusWidget(), second.EFComment());
    second.EFComment()->setPlainText(QStringLiteral("一行目\n二行目"));
    second.EFReport()->setPlainText(QStringLiteral("AppInfo:\nedited"));
    before = TavraSystemReport::Soc();
    second.CloseWithSelected(true);
    // The line feeds of both editors become carriage returns in the body, and the detail is the
    // edited text, not the one given to SetReport().
    EXPECT_EQ(SentSince(before), QStringLiteral("*Comment:\r一行目\r二行目\r*Report:AppInfo:\redited"));
}

TEST_F(ReportWindows, ErrReportDetailByTriangleAndCaption) {
    WinAppErrReport window;
    window.show();
    // Checks everything that must change together. The buttons keep 40 pixels from the lower edge,
    // so their y is 480 with the detail open and 260 without. isVisible() also depends on the
    // window itself being shown, hence the show() first.
    auto expectState = [&](bool shown) {
        EXPECT_EQ(window.height(), shown ? 520 : 300);
        EXPECT_EQ(window.DTDetail()->isChecked(), shown);
        EXPECT_EQ(window.EFReport()->isVisible(), shown);
        EXPECT_EQ(window.IsDetailVisible(), shown);
        EXPECT_EQ(window.PushButton1()->y(), window.height() - 40);
        EXPECT_EQ(window.PushButton2()->y(), window.height() - 40);
        if (shown) {
            // The detail ends at y = 250 + 218 = 468, 12 pixels above the buttons at 480.
            EXPECT_EQ(window.EFReport()->geometry(), QRect(31, 250, 481, 218));
        }
    };
    expectState(false);
    QTest::mouseClick(window.StaticText3(), Qt::LeftButton, {}, QPoint(5, 5));
    expectState(true);
    window.DTDetail()->click();
    expectState(false);
    window.DTDetail()->click();
    expectState(true);
    // Asks for the state the window already has: it must set, not toggle, or the detail would
    // close here.
    window.SetDetailVisible(true);
    expectState(true);
    QTest::mouseClick(window.StaticText3(), Qt::LeftButton, {}, QPoint(5, 5));
    expectState(false);
    window.SetDetailVisible(false);
    expectState(false);
}

TEST_F(ReportWindows, CommentWindow) {
    struct Case {
        const char* name;
        const char* typed;
        bool send;
        const char* comment;  // nullptr: nothing sent
    };
    // An empty comment is still sent when the send button is pressed, so the table needs nullptr
    // to tell "nothing sent" from "sent with no text".
    const Case cases[] = {
        {"cancel with text", "要望です", false, nullptr},
        {"send empty", "", true, ""},
        {"send two lines", "一行目\n二行目", true, "一行目\r二行目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppReportSocket* before = TavraSystemReport::Soc();
        QString shownText;
        // Queued before the window is opened, because OpenCommentWindow() comes back only after
        // the window was answered. The timer fires while that call is running, so the locals
        // captured by reference are still alive.
        QTimer::singleShot(0, [&] {
            WinCommentReport* window = WinCommentReport::Current();
            if (!window) return;
            shownText = window->EFComment()->toPlainText();
            window->EFComment()->setPlainText(QString::fromUtf8(c.typed));
            (c.send ? window->PushButton1() : window->PushButton2())->click();
        });
        TavraSystemReport::OpenCommentWindow();
        EXPECT_TRUE(shownText.isEmpty());  // every opening starts empty
        // Here the report part comes first and the comment last, the reverse of the error-report
        // window, and one more return closes the body. For the empty comment the body therefore
        // ends in "*Comment:" and two returns.
        if (c.comment)
            EXPECT_EQ(SentSince(before), QStringLiteral("*Report:\r") + TavraSystemReport::GetAppInfo() +
                                             QStringLiteral("\r*Comment:\r") + QString::fromUtf8(c.comment) + QChar(13));
        else
            EXPECT_TRUE(SentSince(before).isNull());
    }
    // Both comments are thanked for.
    EXPECT_TRUE(FeedbackWaitFor([&] { return box.messages.CountHolding(QStringLiteral("頂いたコメントを作者宛に送信しました。")) == 2; }));
}

// A slot of a running window throws: the error-report window comes once, and "続行" keeps the
// program running.
TEST_F(ReportWindows, AnExceptionInASlotReachesTheWindowOnce) {
    // Puts the real window's Ask in as the function that shows error reports, so the whole way
    // from ErrMng to the window is run.
    ScopedHook<&TavraSystemReport::SetWindowFunction> scoped(&WinAppErrReport::Ask);
    ErrorReportAnswerer report;
    QPushButton button(QStringLiteral("throw"));
    QObject::connect(&button, &QPushButton::clicked, [] { throw RuntimeException(QStringLiteral("スロットの例外")); });
    button.show();
    bool handled = false;
    // click() calls the connected lambda directly on this stack, so the exception comes out of
    // click() and the test hands it to ErrMng::Error() itself.
    try {
        button.click();
    } catch (const RuntimeException& e) {
        handled = ErrMng::Error(e);
    }
    EXPECT_TRUE(handled);
    // Error() has returned by now, so the window has already been answered and the count is final.
    EXPECT_EQ(report.shown, 1);
    EXPECT_TRUE(report.detail.startsWith(QStringLiteral("AppInfo:\rVersion      : 4.0.0\r")));
    EXPECT_TRUE(report.detail.contains(QStringLiteral("\r\rExcptionReport:\rスロットの例外\rStackTrace:")));
    EXPECT_TRUE(button.isVisible());  // still running
}

}  // namespace
