// The reports to the maker against an HTTP server this test runs on 127.0.0.1: the form post and
// its four fields, and the box of each outcome.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "FeedbackTestSupport.h"
#include "LoopbackHttpServer.h"
#include "feedback/AppReportSocket.h"
#include "feedback/TavraSystemReportPost.h"

namespace {

// Undoes the form encoding of a post. Plus signs become blanks before the percent escapes are
// decoded, so an encoded plus survives: "a+b%2Bc" turns into "a b%2Bc" and then "a b+c". A
// repeated name keeps its last value, and the map sorts the names.
QMap<QString, QString> ReportFields(const QByteArray& body) {
    QString text = QString::fromLatin1(body);
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    QMap<QString, QString> fields;
    for (const auto& [name, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded)) fields[name] = value;
    return fields;
}

// One server serves both kinds of report, so its request list grows from one case to the next.
TEST(ReportPost, PostsTheFourFieldsExactly) {
    FeedbackSandbox box;
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "thanks"); });
    box.SetServer(server.Base());
    // Holds the characters that mean something in a form (plus, ampersand, equals, percent), both
    // kinds of line end and non-ASCII text. A slip in the encoding would split the field or change
    // it.
    const QString body = QStringLiteral("*Comment:\ra+b & c=d\r\n日本語 ~%\r*Report:AppInfo:\rx");
    struct Case {
        bool error;
        const char* type;
        const char* title;
    };
    for (const Case c : {Case{true, "report", "ExceptionReport from Tavra"}, Case{false, "comment", "Message from Tavra"}}) {
        SCOPED_TRACE(c.type);
        // Emptied so that the wait below ends with this case's box and not with the one before.
        box.messages.asked.clear();
        // The call returns before the reply is in, so its result says nothing of the outcome. That
        // shows later in IsSent() and in the box.
        EXPECT_FALSE(c.error ? TavraSystemReport::SendErrReport(body) : TavraSystemReport::SendCommentReport(body));
        AppReportSocket* socket = TavraSystemReport::Soc();
        ASSERT_TRUE(socket);
        EXPECT_FALSE(socket->IsSent());
        ASSERT_TRUE(FeedbackWaitFor([&] { return !box.messages.asked.empty(); }));
        EXPECT_TRUE(socket->IsSent());
        // One request after the first case and two after the second, which also rules out a report
        // posted twice.
        ASSERT_EQ(server.Requests().size(), c.error ? 1 : 2);
        const LoopbackRequest& request = server.Requests().last();
        EXPECT_EQ(request.requestLine, QByteArray("POST /cgi/report.cgi HTTP/1.1"));
        EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        const QMap<QString, QString> fields = ReportFields(request.body);
        // The names come sorted from the map, so this list is alphabetical and says nothing of the
        // order in the post.
        EXPECT_EQ(fields.keys(), (QStringList{"app", "msg", "title", "type"}));
        EXPECT_EQ(fields.value(QStringLiteral("app")), QStringLiteral("tavra"));
        EXPECT_EQ(fields.value(QStringLiteral("type")), QLatin1String(c.type));
        EXPECT_EQ(fields.value(QStringLiteral("title")), QLatin1String(c.title));
        // The text must come back unchanged, with the lone carriage returns and the CR LF pair
        // kept apart.
        EXPECT_EQ(fields.value(QStringLiteral("msg")), body);
        ASSERT_EQ(box.messages.asked.size(), 1u);
        EXPECT_EQ(box.messages.asked[0].message,
                  c.error ? TavraSystemReport::ErrReportSuccessText() : TavraSystemReport::CommentSuccessText());
    }
}

// Each route makes the post fail in another way, and the same box must follow. Every case builds
// its own server, so no request or open connection carries over.
TEST(ReportPost, FailuresShowTheFailureBox) {
    FeedbackSandbox box;
    // Bounds the wait in the stall case, where no reply comes at all.
    HTTPSocket::SetTransferTimeoutMs(500);
    enum class Route { NotFound, ServerError, Stall, Huge, CutShort, OtherHost };
    struct Case {
        const char* name;
        Route route;
    };
    const Case cases[] = {{"404", Route::NotFound},         {"500", Route::ServerError},
                          {"stall", Route::Stall},          {"10 MB reply", Route::Huge},
                          {"body cut short", Route::CutShort}, {"redirect to 127.0.0.2", Route::OtherHost}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.messages.asked.clear();
        // The handler needs the port of the server it is being built into, so it goes through this
        // pointer. It is set right after construction, before the event loop can deliver a
        // request.
        LoopbackHttpServer* self = nullptr;
        LoopbackHttpServer server([&](const LoopbackRequest&) {
            switch (c.route) {
            case Route::NotFound: return LoopbackResponse::Page(404, "no such script");
            case Route::ServerError: return LoopbackResponse::Page(500, "oops");
            case Route::Stall: return LoopbackResponse::Of(LoopbackResponse::Kind::Stall);
            case Route::Huge: return LoopbackResponse::Of(LoopbackResponse::Kind::Huge);
            case Route::CutShort: return LoopbackResponse::Of(LoopbackResponse::Kind::CutShort);
            case Route::OtherHost: return LoopbackResponse::Redirect("http://127.0.0.2:" + QByteArray::number(self->Port()) + "/x");
            }
            // No listed route gets here. It gives the handler a return value on every path.
            return LoopbackResponse::Page(200, "");
        });
        self = &server;
        box.SetServer(server.Base());
        TavraSystemReport::SendCommentReport(QStringLiteral("c"));
        AppReportSocket* socket = TavraSystemReport::Soc();
        ASSERT_TRUE(FeedbackWaitFor([&] { return !box.messages.asked.empty(); }));
        ASSERT_EQ(box.messages.asked.size(), 1u);
        EXPECT_EQ(box.messages.asked[0].message, TavraSystemReport::CommentFailureText());
        // The text has to name this case's server, port included.
        EXPECT_TRUE(box.messages.asked[0].message.contains(QString::fromLatin1(server.Base())));
        // Both flags are checked, since a report still under way would also read as not sent.
        EXPECT_FALSE(socket->IsSent());
        EXPECT_TRUE(socket->HasFailed());
    }
}

TEST(ReportPost, ASecondReportReplacesTheFirstSocket) {
    FeedbackSandbox box;
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "ok"); });
    box.SetServer(server.Base());
    TavraSystemReport::SendCommentReport(QStringLiteral("first"));
    // A guarded pointer, because the replaced socket deletes itself later and the test has to see
    // that happen.
    QPointer<AppReportSocket> first = TavraSystemReport::Soc();
    TavraSystemReport::SendErrReport(QStringLiteral("second"));
    EXPECT_NE(TavraSystemReport::Soc(), first.data());
    // Replacing a report does not cancel it: both posts run to their end and each brings its own
    // box.
    ASSERT_TRUE(FeedbackWaitFor([&] { return box.messages.asked.size() == 2; }));
    EXPECT_EQ(server.Requests().size(), 2);
    EXPECT_TRUE(FeedbackWaitFor([&] { return first.isNull(); }));  // the replaced one ends after its box
}

// A report counts in flight from its post until its outcome, a replaced one too, and its box
// comes after it stopped counting.
TEST(ReportPost, EveryReportCountsInFlightUntilItsOutcome) {
    FeedbackSandbox box;
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "ok"); });
    box.SetServer(server.Base());
    std::vector<int> inFlightAtBox;
    // Reads the count at the moment a box is asked for. Read after the wait, it would be 0 and
    // show nothing of the order.
    MessageRecorder boxes([&](const MessageRequest& request) {
        inFlightAtBox.push_back(TavraSystemReport::ReportsInFlight());
        return request.action;
    });
    EXPECT_EQ(TavraSystemReport::ReportsInFlight(), 0);  // none left by an earlier test
    TavraSystemReport::SendCommentReport(QStringLiteral("first"));
    // Counted as soon as the send call returns, before the event loop has moved any bytes.
    EXPECT_EQ(TavraSystemReport::ReportsInFlight(), 1);
    TavraSystemReport::SendErrReport(QStringLiteral("second"));
    EXPECT_EQ(TavraSystemReport::ReportsInFlight(), 2);
    ASSERT_TRUE(FeedbackWaitFor([&] { return inFlightAtBox.size() == 2; }));
    // The first outcome leaves the other report running, hence 1, and the second leaves none. If
    // the box came before its report stopped counting, this would read 2 and 1.
    EXPECT_EQ(inFlightAtBox, (std::vector<int>{1, 0}));
    EXPECT_EQ(TavraSystemReport::ReportsInFlight(), 0);
}

// A report replaced while its post still runs ends with the test's surroundings: its box goes to
// that test's recorder, never to the next test's.
TEST(ReportPost, AReplacedReportStillInFlightEndsWithTheTest) {
    // Declared outside the block so that it can still be looked at after the sandbox and the
    // server are gone.
    QPointer<AppReportSocket> first;
    {
        FeedbackSandbox box;
        // The first post gets no answer while the server runs; the server goes before the sandbox,
        // as in every test, which breaks the first post off.
        LoopbackHttpServer server([](const LoopbackRequest& request) {
            // Matches the raw form body, which works because "first" holds nothing that the
            // encoding changes.
            if (request.body.contains("msg=first")) return LoopbackResponse::Of(LoopbackResponse::Kind::Stall);
            return LoopbackResponse::Page(200, "ok");
        });
        box.SetServer(server.Base());
        TavraSystemReport::SendCommentReport(QStringLiteral("first"));
        first = TavraSystemReport::Soc();
        TavraSystemReport::SendCommentReport(QStringLiteral("second"));
        // Waiting for both requests matters: the box of the second report may come before the
        // first post has reached the server.
        ASSERT_TRUE(FeedbackWaitFor([&] { return box.messages.asked.size() == 1 && server.Requests().size() == 2; }));
        // The one box so far belongs to the second report, since the first has had no reply.
        EXPECT_EQ(box.messages.asked[0].message, TavraSystemReport::CommentSuccessText());
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->IsBusy());  // the first post still waits for its reply
        EXPECT_EQ(TavraSystemReport::ReportsInFlight(), 1);
    }
    // Leaving the block destroyed the server and then the sandbox. By now the first socket must be
    // deleted and no longer counted, or it would spill into the next test.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(TavraSystemReport::ReportsInFlight(), 0);
}

}  // namespace
