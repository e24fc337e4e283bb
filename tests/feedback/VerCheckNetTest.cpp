// The version check against an HTTP server this test runs on 127.0.0.1: the request, the windows
// and boxes of each outcome, the last check date, and the transport limits (time-out, reply cap,
// broken body, redirects).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "FeedbackTestSupport.h"
#include "LoopbackHttpServer.h"
#include "feedback/AppVerChecker.h"
#include "feedback/HttpTransfer.h"
#include "feedback/WinVerCheckChecking.h"
#include "feedback/WinVerCheckResp.h"
#include "platform/OnDemandLibrary.h"

namespace {

// The fixed time the checker's clock returns, in seconds: the start-up test takes 8 * 86400.0 from
// it to go back eight days. As it does not advance, LastCheckDate can be compared for equality.
constexpr double kNetNow = 1'800'000'000;

// The fixture of the checks that run against a loopback server. Each test builds its server with
// the reply it wants, and Check() points the sandbox at it, runs one check to its end and hands
// back the checker. What the check did is then read from the checker, from the open windows and
// from the messages and addresses that box recorded.
class VerCheckNet : public ::testing::Test {
protected:
    void SetUp() override { VerCheckMng::SetClock([] { return kNetNow; }); }

    // Starts a check against the server, waits for its outcome, answers the checker.
    std::shared_ptr<AppVerChecker> Check(LoopbackHttpServer& server, bool showCheckingUI, bool* checkingShownAtOutcome = nullptr) {
        // The address has to be in place before CheckNow, which starts the request at once.
        box.SetServer(server.Base());
        std::shared_ptr<AppVerChecker> checker = VerCheckMng::CheckNow(showCheckingUI, true);
        bool done = false;
        // Attached after the start, which is early enough: the status expected below is still 2,
        // so the outcome has not come yet. The callback holds references to locals of this method.
        checker->Complete = [&](AppVerChecker& c) {
            done = true;
            // Read inside the callback because the checking window closes once the outcome was
            // handled. A check without that window may have none to ask, hence the null tests.
            if (checkingShownAtOutcome)
                *checkingShownAtOutcome = c.Socket() && c.Socket()->CheckingWindow() && c.Socket()->CheckingWindow()->isVisible();
        };
        // 2 is a check under way. The tests below expect 3 after a reply that could be read and 4
        // after an error.
        EXPECT_EQ(checker->GetStatus(), 2);
        EXPECT_TRUE(FeedbackWaitFor([&] { return done; }));
        // The caller keeps the checker, and the callback refers to done, which ends with this
        // method, so it must not stay attached.
        checker->Complete = nullptr;
        return checker;
    }

    FeedbackSandbox box;
};

TEST_F(VerCheckNet, ANewerVersionOpensTheWindow) {
    // The reply has to name the server's own address, which is known once the server exists. The
    // handler captures this pointer by reference, and it is set before the first request.
    LoopbackHttpServer* self = nullptr;
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        // The address lies on the server being asked, which is what makes it a link in the window.
        // The message is the lines between !msg: and !end, without the last line break.
        return LoopbackResponse::Page(200, "!ver=0510\n!url=" + self->Base() + "/dl/tavra-5.1.0.tar.gz\n!msg:\n<b>新機能</b>\n二行目\n!end\n");
    });
    self = &server;
    struct Case {
        bool showCheckingUI;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.showCheckingUI);
        bool checkingShown = false;
        const std::shared_ptr<AppVerChecker> checker = Check(server, c.showCheckingUI, &checkingShown);
        // One server serves both rounds and its list of requests grows, so the last entry is this
        // round's.
        EXPECT_EQ(server.Requests().last().requestLine, QByteArray("GET /cgi/ver_tavra/vercheck.cgi?ver=400 HTTP/1.1"));
        EXPECT_EQ(checker->GetStatus(), 3);
        EXPECT_EQ(checkingShown, c.showCheckingUI);
        EXPECT_TRUE(box.messages.asked.empty());
        EXPECT_EQ(*VerCheckMng::LastCheckDate(), kNetNow);
        const auto windows = FeedbackOpenWindows<WinVerCheckResp>();
        ASSERT_EQ(windows.size(), 1u);
        WinVerCheckResp* window = windows[0];
        EXPECT_EQ(window->Checker(), checker.get());
        EXPECT_EQ(window->STCrVer()->text(), QStringLiteral("4.0.0"));
        // The reply's 0510 is shown as 5.1.0, just as the 400 sent in the request is shown as
        // 4.0.0.
        EXPECT_EQ(window->STNewVer()->text(), QStringLiteral("5.1.0"));
        // The tags come out as typed: the message is shown as plain text and not rendered.
        EXPECT_EQ(window->Msg()->toPlainText(), QStringLiteral("<b>新機能</b>\n二行目"));
        EXPECT_EQ(window->STUrl()->textFormat(), Qt::PlainText);
        EXPECT_TRUE(window->UrlIsLink());
        // A background check puts its window 20 pixels from the right and bottom edges of the
        // primary screen. On a screen 1920 wide, a window 400 wide has its x at 1500.
        if (!c.showCheckingUI) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_EQ(window->x(), screen.width() - window->width() - 20);
            EXPECT_EQ(window->y(), screen.height() - window->height() - 20);
            EXPECT_LT(window->windowOpacity(), 1.0);  // fading in
            EXPECT_TRUE(FeedbackWaitFor([&] { return window->windowOpacity() >= 1.0; }, 3000));
        }
        // The checking window closes after the outcome was handled.
        EXPECT_TRUE(FeedbackWaitFor([] { return FeedbackOpenWindows<WinVerCheckChecking>().empty(); }));
        window->close();
        // Delivers pending deleteLater calls now, so that the next round again finds exactly one
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VerCheckNet, NoUpdateAndFailuresShowBoxesOnlyWhenAsked) {
    struct Case {
        const char* name;
        LoopbackResponse response;
        bool showCheckingUI;
        int status;
        const char* box;  // "" for none
        // Whether LastCheckDate moves to the clock's time. It follows the transport, not the
        // content: a 404 page or garbage counts as a check made, a body that broke off does not.
        bool dateMoves;
    };
    // 0400 equals the version the request sends as 400, so there is nothing newer to offer.
    const LoopbackResponse same = LoopbackResponse::Page(200, "!ver=0400\n!url=http://127.0.0.1/\n");
    const LoopbackResponse garbage = LoopbackResponse::Page(200, QByteArray(2000, 'g'));
    const LoopbackResponse notFound = LoopbackResponse::Page(404, "<html>not found</html>");
    const Case cases[] = {
        {"no update, asked", same, true, 3, "利用可能なアップデートはありません。", true},
        {"no update, background", same, false, 3, "", true},
        {"not a reply, asked", garbage, true, 4, "(エラーコード=ggg", true},
        {"not a reply, background", garbage, false, 4, "", true},
        {"a 404 page, asked", notFound, true, 4, "(エラーコード=<html>not found</html>)", true},
        {"body cut short, asked", LoopbackResponse::Of(LoopbackResponse::Kind::CutShort), true, 4, "(エラーコード=", false},
        {"body cut short, background", LoopbackResponse::Of(LoopbackResponse::Kind::CutShort), false, 4, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.messages.asked.clear();
        // Zero differs from the clock's time, so a date that did not move can be told from one
        // that was written.
        VerCheckMng::SetLastCheckDate(0.0);
        LoopbackHttpServer server([&](const LoopbackRequest&) { return c.response; });
        const std::shared_ptr<AppVerChecker> checker = Check(server, c.showCheckingUI);
        EXPECT_EQ(checker->GetStatus(), c.status);
        EXPECT_TRUE(FeedbackOpenWindows<WinVerCheckResp>().empty());
        if (*c.box) {
            ASSERT_EQ(box.messages.asked.size(), 1u);
            // The table holds fragments, so this looks for them inside the text. "ggg", for one,
            // is the start of a much longer run.
            EXPECT_TRUE(box.messages.asked[0].message.contains(QString::fromUtf8(c.box))) << box.messages.asked[0].message.toStdString();
        } else {
            EXPECT_TRUE(box.messages.asked.empty());
        }
        EXPECT_EQ(*VerCheckMng::LastCheckDate(), c.dateMoves ? kNetNow : 0.0);
    }
    // The error box shows at most 500 characters of a reply.
    box.messages.asked.clear();
    LoopbackHttpServer server([&](const LoopbackRequest&) { return garbage; });
    Check(server, true);
    ASSERT_EQ(box.messages.asked.size(), 1u);
    EXPECT_TRUE(box.messages.asked[0].message.contains(QString(500, QLatin1Char('g')) + QLatin1Char(')')));
    // The check above would also pass with more than 500 letters before the bracket, as their last
    // 500 would match. Finding no run of 501 proves the cut.
    EXPECT_FALSE(box.messages.asked[0].message.contains(QString(501, QLatin1Char('g'))));
}

TEST_F(VerCheckNet, TransportLimitsAreErrors) {
    // Keeps the stalled case short. It has to be set before the checks start.
    HTTPSocket::SetTransferTimeoutMs(500);
    enum class Route { Stall, Huge, CutShort, OtherHost, SameHost };
    struct Case {
        const char* name;
        Route route;
        int status;
        // The number takes the place of the page in ResponseContent and is also what the error box
        // shows in brackets.
        int code;  // error number, 0 for a page
    };
    const Case cases[] = {
        {"a stall past the time-out", Route::Stall, 4, HTTPSocket::kErrorTimeout},
        {"a 10 MB reply", Route::Huge, 4, HTTPSocket::kErrorReplyTooLarge},
        {"a body cut short of its length", Route::CutShort, 4, int(QNetworkReply::RemoteHostClosedError)},
        {"a redirect to 127.0.0.2", Route::OtherHost, 4, HTTPSocket::kErrorRedirectRefused},
        {"a redirect on the same host", Route::SameHost, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.messages.asked.clear();
        VerCheckMng::SetLastCheckDate(0.0);
        LoopbackHttpServer* self = nullptr;
        LoopbackHttpServer server([&](const LoopbackRequest& request) {
            switch (c.route) {
            case Route::Stall: return LoopbackResponse::Of(LoopbackResponse::Kind::Stall);
            case Route::Huge: return LoopbackResponse::Of(LoopbackResponse::Kind::Huge);
            case Route::CutShort: return LoopbackResponse::Of(LoopbackResponse::Kind::CutShort);
            case Route::OtherHost:
                // The port stays the same, so it is the change of host that gets the redirect
                // refused.
                return LoopbackResponse::Redirect("http://127.0.0.2:" + QByteArray::number(self->Port()) + "/moved");
            case Route::SameHost:
                // This route is asked twice: the first request is sent on to /moved, the second
                // gets the page. That makes the two requests counted below.
                if (request.requestLine.startsWith("GET /moved")) return LoopbackResponse::Page(200, "!ver=0400\n!url=u\n");
                return LoopbackResponse::Redirect("/moved");
            }
            return LoopbackResponse::Page(500, "");
        });
        self = &server;
        const std::shared_ptr<AppVerChecker> checker = Check(server, true);
        EXPECT_EQ(checker->GetStatus(), c.status);
        ASSERT_EQ(box.messages.asked.size(), 1u);
        if (c.code) {
            EXPECT_EQ(checker->ResponseContent(), QString::number(c.code));
            EXPECT_TRUE(box.messages.asked[0].message.endsWith(QStringLiteral("(エラーコード=") + QString::number(c.code) + QLatin1Char(')')));
            // A failed transfer leaves the date at the 0.0 set above, so it does not count as a
            // check made.
            EXPECT_EQ(*VerCheckMng::LastCheckDate(), 0.0);
        } else {
            EXPECT_EQ(box.messages.asked[0].message, QStringLiteral("利用可能なアップデートはありません。"));
            EXPECT_EQ(server.Requests().size(), 2);
        }
        if (c.route == Route::OtherHost) {
            // One request means that the refused redirect was not followed on this server.
            EXPECT_EQ(server.Requests().size(), 1);
        }
        if (c.route == Route::Huge) {
            // Less than 4 MB of the 10 MB left the server, so the transfer was stopped on the way
            // and not measured after it had all arrived.
            EXPECT_LT(server.HugeBytesWritten(), 4 * 1024 * 1024);
        }
    }
}

// A finished reply with the headers and attributes a test gives it.
class FinishedReply : public QNetworkReply {
public:
    // The setters used here are protected in QNetworkReply, hence the subclass. An invalid
    // QVariant leaves its header or attribute unset, which is how a case says "not given"; 0 is a
    // valid value and is set.
    FinishedReply(const QVariant& contentLength, const QVariant& packedLength) {
        if (contentLength.isValid()) setHeader(QNetworkRequest::ContentLengthHeader, contentLength);
        if (packedLength.isValid()) setAttribute(QNetworkRequest::OriginalContentLengthAttribute, packedLength);
        setFinished(true);
    }
    void abort() override {}

protected:
    // Reports no data. The check under test gets the number of received bytes as an argument, so
    // the reply needs no body.
    qint64 readData(char*, qint64) override { return -1; }
};

TEST(HttpBody, ABodyShorterThanItsGivenLengthIsCutShort) {
    // The transfers' own check, in the part that makes them.
    const auto bodyCutShort = OnDemandLibrary::Function<HttpTransferPart::BodyCutShort>(HttpTransferPart::kName,
                                                                                         HttpTransferPart::kBodyCutShort);
    // Stops the test here, as the loop below would call through a null pointer.
    ASSERT_NE(bodyCutShort, nullptr);
    struct Case {
        const char* name;
        QVariant contentLength, packedLength;
        qint64 received;
        bool cut;
    };
    // A given length is compared with the bytes received: 999 of 1000 is cut short, 1000 of 1000
    // is not. Without a length there is nothing to compare, and a packed length of 400 says
    // nothing about 1000 unpacked bytes.
    const Case cases[] = {
        {"no length given (read to the close)", {}, {}, 5, false},
        {"the whole length", 1000, {}, 1000, false},
        {"one byte short", 1000, {}, 999, true},
        {"nothing of a length", 1000, {}, 0, true},
        {"an empty body of no length", 0, {}, 0, false},
        {"unpacked by Qt (the length was the packed body's)", {}, 400, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FinishedReply reply(c.contentLength, c.packedLength);
        EXPECT_EQ(bodyCutShort(reply, c.received), c.cut);
    }
}

TEST_F(VerCheckNet, IgnoreVerIsStoredAsSentByEveryWayOfClosing) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "!ver=0510\n!url=http://evil.example/x\n"); });
    enum class Way { Button, CloseBox, Quit, Escape };
    struct Case {
        const char* name;
        Way way;
        bool ticked;
        const char* stored;
    };
    const Case cases[] = {
        {"button, ticked", Way::Button, true, "0510"},
        {"close box, ticked", Way::CloseBox, true, "0510"},
        {"quit, ticked", Way::Quit, true, "0510"},
        {"button, not ticked", Way::Button, false, "0300"},
        {"escape, ticked", Way::Escape, true, "0510"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A known value below 0510, so the window opens, and an unticked box can be seen to leave
        // the stored version alone.
        VerCheckMng::SetIgnoreVer(QStringLiteral("0300"));
        Check(server, true);
        const auto windows = FeedbackOpenWindows<WinVerCheckResp>();
        ASSERT_EQ(windows.size(), 1u);
        WinVerCheckResp* window = windows[0];
        // An address off the maker's server is plain text and is never opened.
        EXPECT_FALSE(window->UrlIsLink());
        EXPECT_FALSE(window->PBOpenUrl()->isEnabled());
        // The same click opens the address in the next test, so an empty list here shows that the
        // label is not a link.
        QTest::mouseClick(window->STUrl(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(window->Msg(), Qt::Key_Return);  // the default button is off: nothing
        EXPECT_TRUE(box.opened.empty());
        EXPECT_TRUE(window->isVisible());
        window->CBIgnore()->setChecked(c.ticked);
        switch (c.way) {
        case Way::Button: window->PBClose()->click(); break;
        case Way::CloseBox: window->close(); break;
        // Saving reads the tick from the window while it is still open. It does not close the
        // window, so this case does that itself further down.
        case Way::Quit: VerCheckMng::SaveVerCheckMng(); break;
        // The key goes to the widget with the focus, as it would from a keyboard, or to the window
        // if none has it.
        case Way::Escape: QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape); break;
        }
        EXPECT_EQ(VerCheckMng::IgnoreVer(), QLatin1String(c.stored));
        if (c.way == Way::Quit) {
            const DictionaryPtr stored = AppPref::AppPref_GetDict(QStringLiteral("VerCheckMng"));
            ASSERT_TRUE(stored);
            // Quitting must also bring the value into the preferences, where the next start reads
            // it.
            EXPECT_EQ(stored->Value(QStringLiteral("IgnoreVer")).StringValue(), QLatin1String(c.stored));
            window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(FeedbackOpenWindows<WinVerCheckResp>().empty());
    }
    // The ignored version opens nothing later; after a lower one was ignored it opens again.
    VerCheckMng::SetIgnoreVer(QStringLiteral("0510"));
    Check(server, false);
    EXPECT_TRUE(FeedbackOpenWindows<WinVerCheckResp>().empty());
    // 0510 is above 0500, so the offer is news again.
    VerCheckMng::SetIgnoreVer(QStringLiteral("0500"));
    Check(server, false);
    EXPECT_EQ(FeedbackOpenWindows<WinVerCheckResp>().size(), 1u);
}

TEST_F(VerCheckNet, TheMakersAddressOpensByButtonAndLabel) {
    LoopbackHttpServer* self = nullptr;
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        return LoopbackResponse::Page(200, "!ver=0510\n!url=" + self->Base() + "/dl/tavra.tar.gz\n");
    });
    self = &server;
    Check(server, true);
    const auto windows = FeedbackOpenWindows<WinVerCheckResp>();
    ASSERT_EQ(windows.size(), 1u);
    WinVerCheckResp* window = windows[0];
    EXPECT_TRUE(window->PBOpenUrl()->isEnabled());
    window->PBOpenUrl()->click();
    QTest::mouseClick(window->STUrl(), Qt::LeftButton, {}, QPoint(5, 5));
    // Return presses the default button, from the message area that has the focus at opening too.
    const QString message = window->Msg()->toPlainText();
    QTest::keyClick(window->Msg(), Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(window->Msg()->toPlainText(), message);
    // One address for each way: the button, the label, Return in the message area and Enter on the
    // keypad.
    ASSERT_EQ(box.opened.size(), 4u);
    for (const QUrl& url : box.opened) EXPECT_EQ(url.toString(), QString::fromLatin1(server.Base() + "/dl/tavra.tar.gz"));
    EXPECT_TRUE(window->isVisible());
    window->close();
}

TEST_F(VerCheckNet, TheCheckerAndItsSocketHoldEachOtherUntilTheOutcome) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "!ver=0400\n!url=u\n"); });
    box.SetServer(server.Base());
    // Weak pointers watch the three objects without keeping them alive. Check() is not used here
    // because the shared pointer it returns would hide who else holds the checker.
    std::weak_ptr<AppVerChecker> weak;
    QPointer<AppVerCheckerSockert> socket;
    QPointer<WinVerCheckChecking> checking;
    {
        const std::shared_ptr<AppVerChecker> checker = VerCheckMng::CheckNow(true, true);
        weak = checker;
        socket = checker->Socket();
        checking = socket->CheckingWindow();
    }
    ASSERT_FALSE(weak.expired());  // the socket holds it
    ASSERT_TRUE(checking);
    checking->close();  // by hand: the check goes on, and the socket's close later is harmless
    // Both must go once the outcome is handled. If either kept its hold on the other, neither
    // would be freed and this wait would run out.
    EXPECT_TRUE(FeedbackWaitFor([&] { return weak.expired() && socket.isNull(); }));
    // The answer is still shown, although the checking window was closed by hand.
    ASSERT_EQ(box.messages.asked.size(), 1u);
}

TEST_F(VerCheckNet, TheStartUpTimerChecksWhenDue) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "!ver=0400\n!url=u\n"); });
    box.SetServer(server.Base());
    VerCheckMng::SetStartDelayMs(10);
    auto stored = std::make_shared<Dictionary>();
    stored->SetValue(QStringLiteral("CompVer"), int32_t(100));
    // Eight days back is more than the interval of 7 expected below, so a check is due at this
    // start.
    stored->SetValue(QStringLiteral("LastCheckDate"), kNetNow - 8 * 86400.0);  // lacks the other keys
    AppPref::AppPref_SetDict(QStringLiteral("VerCheckMng"), stored);
    VerCheckMng::InitVerCheckMng();
    // The stored dictionary has no interval, so 7 is the value used when the key is missing.
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 7);
    EXPECT_TRUE(FeedbackWaitFor([&] { return *VerCheckMng::LastCheckDate() == kNetNow; }));
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_TRUE(box.messages.asked.empty());
    // Not due now: the next start asks nothing.
    AppPref::AppPref_SetDict(QStringLiteral("VerCheckMng"), VerCheckMng::SettingsDict());
    VerCheckMng::InitVerCheckMng();
    // Ten times the start delay, which gives a check that was wrongly started time to reach the
    // server.
    QTest::qWait(100);
    EXPECT_EQ(server.Requests().size(), 1);
    // The delay is set for the whole class, so a later start in this process waits ten seconds
    // again.
    VerCheckMng::SetStartDelayMs(10000);
}

}  // namespace
