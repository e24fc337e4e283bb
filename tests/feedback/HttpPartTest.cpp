// HTTPSocket's transfers come from the on-demand part "http". Without it every request fails with
// kErrorNoTransport, told once per request from the event loop (never inside Get or Post), the
// loader's reason is logged once, nothing reaches the server, and the version check and the
// reports take their failure roads.
#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

#include "FeedbackTestSupport.h"
#include "LoopbackHttpServer.h"
#include "feedback/AppVerChecker.h"
#include "feedback/HttpTransfer.h"
#include "platform/PlatformLog.h"

namespace {

// While it lives, the transfers are made from a part that is not there, and the platform's error
// rows are recorded. Each one names a part of its own ("no-such-http-1", ...): the loader tries a
// name once per process, and tells its failure then.
class MissingHttpPart {
public:
    MissingHttpPart() : m_name(NextName()), m_previousPart(HttpTransfer::SetPart(m_name.constData())) {
        m_previousLogger = PlatformLog::SetErrorLogger([this](const QString& sender, const QString& message) {
            rows << sender + QStringLiteral(": ") + message;
        });
    }
    ~MissingHttpPart() {
        PlatformLog::SetErrorLogger(m_previousLogger);
        HttpTransfer::SetPart(m_previousPart);
    }
    MissingHttpPart(const MissingHttpPart&) = delete;
    MissingHttpPart& operator=(const MissingHttpPart&) = delete;

    QStringList rows;
    // The file the loader looked for.
    QString FileName() const { return QStringLiteral("libtavra-") + QString::fromLatin1(m_name) + QStringLiteral(".so"); }

private:
    static QByteArray NextName() {
        static int made = 0;
        return "no-such-http-" + QByteArray::number(++made);
    }

    const QByteArray m_name;
    const char* m_previousPart;
    PlatformLog::ErrorLogger m_previousLogger;
};

// What the sockets told, kept apart from them so that a deleted socket's record stays.
struct Told {
    std::vector<int> errors;
    int pages = 0;
    bool busyWhenTold = false;
};

class RecordingSocket : public HTTPSocket {
public:
    explicit RecordingSocket(Told& told) : m_told(told) {}

protected:
    void Event_PageReceived(const QUrl&, int, const QList<QNetworkReply::RawHeaderPair>&, const QByteArray&) override {
        ++m_told.pages;
        m_told.busyWhenTold = IsBusy();
    }
    void Event_Error(int code) override {
        m_told.errors.push_back(code);
        m_told.busyWhenTold = IsBusy();
    }

private:
    Told& m_told;
};

TEST(HttpPart, WithoutThePartEachRequestFailsOnceAndTheLoaderSaysWhyOnce) {
    FeedbackSandbox box;
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "!ver=0400\n!url=u\n"); });
    const QUrl url(QString::fromLatin1(server.Base() + "/cgi/report.cgi"));
    MissingHttpPart missing;
    struct Case {
        const char* name;
        bool post;
        bool newSocket;
    };
    const Case cases[] = {
        {"a get", false, true},
        {"a post on the same socket", true, false},
        {"a get on the same socket", false, false},
        {"a post on a new socket", true, true},
    };
    Told told;
    std::unique_ptr<RecordingSocket> socket;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.newSocket || !socket) socket = std::make_unique<RecordingSocket>(told);
        told = Told();
        socket->SetFormData("a=b", "application/x-www-form-urlencoded");
        c.post ? socket->Post(url) : socket->Get(url);
        // Never told inside the call: its caller may still be making the socket.
        EXPECT_TRUE(told.errors.empty());
        EXPECT_TRUE(socket->IsBusy());
        ASSERT_TRUE(FeedbackWaitFor([&] { return !told.errors.empty(); }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(told.errors, std::vector<int>{HTTPSocket::kErrorNoTransport});
        EXPECT_EQ(told.pages, 0);
        EXPECT_FALSE(told.busyWhenTold);
        EXPECT_FALSE(socket->IsBusy());
    }
    EXPECT_TRUE(server.Requests().isEmpty());
    ASSERT_EQ(missing.rows.size(), 1) << missing.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(missing.rows[0].startsWith(QStringLiteral("OnDemandLibrary: ") + missing.FileName() + QLatin1Char(':')))
        << missing.rows[0].toStdString();
}

TEST(HttpPart, WithoutThePartAFailureNotYetToldGoesWithItsRequest) {
    FeedbackSandbox box;
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "page"); });
    const QUrl url(QString::fromLatin1(server.Base() + "/x"));
    enum class Then { AnotherRequest, ARequestThePartMakes, DeleteTheSocket };
    struct Case {
        const char* name;
        Then then;
        std::vector<int> errors;
        int pages;
    };
    const Case cases[] = {
        {"a second request replaces the first", Then::AnotherRequest, {HTTPSocket::kErrorNoTransport}, 0},
        {"a request the part makes, once found, replaces it", Then::ARequestThePartMakes, {}, 1},
        {"the socket is deleted first", Then::DeleteTheSocket, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissingHttpPart missing;
        Told told;
        auto socket = std::make_unique<RecordingSocket>(told);
        socket->Get(url);
        switch (c.then) {
        case Then::AnotherRequest: socket->Post(url); break;
        case Then::ARequestThePartMakes:
            HttpTransfer::SetPart(nullptr);
            socket->Get(url);
            ASSERT_TRUE(FeedbackWaitFor([&] { return told.pages > 0; }));
            break;
        case Then::DeleteTheSocket: socket.reset(); break;
        }
        // Every posted event runs: the failures still queued have been told or dropped.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(told.errors, c.errors);
        EXPECT_EQ(told.pages, c.pages);
        if (socket) {
            EXPECT_FALSE(socket->IsBusy());
        }
    }
}

TEST(HttpPart, WithoutThePartTheVersionCheckAndTheReportFail) {
    FeedbackSandbox box;
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Page(200, "!ver=0510\n!url=u\n"); });
    box.SetServer(server.Base());
    MissingHttpPart missing;

    VerCheckMng::SetLastCheckDate(0.0);
    const std::shared_ptr<AppVerChecker> checker = VerCheckMng::CheckNow(true, true);
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->GetStatus(), 2);
    ASSERT_TRUE(FeedbackWaitFor([&] { return checker->GetStatus() != 2; }));
    EXPECT_EQ(checker->GetStatus(), 4);
    EXPECT_EQ(checker->ResponseContent(), QString::number(HTTPSocket::kErrorNoTransport));
    ASSERT_EQ(box.messages.asked.size(), 1u);
    EXPECT_TRUE(box.messages.asked[0].message.endsWith(QStringLiteral("(エラーコード=1004)")))
        << box.messages.asked[0].message.toStdString();
    EXPECT_EQ(*VerCheckMng::LastCheckDate(), 0.0);

    box.messages.asked.clear();
    TavraSystemReport::SendCommentReport(QStringLiteral("c"));
    const QPointer<AppReportSocket> report = TavraSystemReport::Soc();
    ASSERT_TRUE(report);
    ASSERT_TRUE(FeedbackWaitFor([&] { return !box.messages.asked.empty(); }));
    ASSERT_EQ(box.messages.asked.size(), 1u);
    EXPECT_EQ(box.messages.asked[0].message, TavraSystemReport::CommentFailureText());
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->HasFailed());
    EXPECT_FALSE(report->IsSent());
    EXPECT_TRUE(server.Requests().isEmpty());
}

}  // namespace
