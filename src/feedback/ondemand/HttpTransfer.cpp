// HTTPSocket's transfers over Qt Network, in the on-demand part "http".
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

#include "feedback/HttpTransfer.h"

namespace {

bool HttpSameServer(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The errors Qt gives for an HTTP status it reads as failure: the page still arrived.
bool HttpIsStatusError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

bool HttpBodyCutShort(const QNetworkReply& reply, qint64 received) {
    if (reply.attribute(QNetworkRequest::OriginalContentLengthAttribute).isValid()) return false;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && received < length.toLongLong();
}

class QtHttpTransfer final : public HttpTransfer {
public:
    explicit QtHttpTransfer(HttpTransferClient& client) : m_client(client) {
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, &m_receiver, [this] { Fail(kErrorTimeout); });
    }

    // The manager, a member, takes the dropped reply with it.
    ~QtHttpTransfer() override { Drop(); }

    void Start(const HttpTransferRequest& request) override {
        Drop();
        m_url = request.url;
        m_received.clear();
        m_cap = request.replyCapBytes > 0 ? request.replyCapBytes : 1;
        m_done = false;
        QNetworkRequest qtRequest(request.url);
        qtRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        qtRequest.setMaximumRedirectsAllowed(5);
        qtRequest.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tavra"));
        if (request.post) {
            qtRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
            m_reply = m_manager.post(qtRequest, request.body);
        } else {
            m_reply = m_manager.get(qtRequest);
        }
        // The body is read as it comes, so that a reply over the cap is cut without being held.
        m_reply->setReadBufferSize(16 * 1024);
        QObject::connect(m_reply, &QNetworkReply::readyRead, &m_receiver, [this] { ReadSome(); });
        QObject::connect(m_reply, &QNetworkReply::finished, &m_receiver, [this] { Finish(); });
        QObject::connect(m_reply, &QNetworkReply::redirected, &m_receiver, [this](const QUrl& target) { OnRedirected(target); });
        QObject::connect(m_reply, &QNetworkReply::uploadProgress, &m_receiver, [this] { m_timeout.start(); });
        m_timeout.start(request.timeoutMs > 0 ? request.timeoutMs : 1);
    }

private:
    // Ends the running reply without a word: its signals no longer reach us.
    void Drop() {
        m_timeout.stop();
        QNetworkReply* reply = m_reply;
        if (!reply) return;
        m_reply = nullptr;
        reply->disconnect(&m_receiver);
        reply->abort();
        reply->deleteLater();
    }

    void OnRedirected(const QUrl& target) {
        if (!m_reply) return;
        const QUrl resolved = m_reply->url().resolved(target);
        if (HttpSameServer(resolved, m_url)) {
            emit m_reply->redirectAllowed();
            return;
        }
        Fail(kErrorRedirectRefused);
    }

    void ReadSome() {
        if (!m_reply || m_done) return;
        m_timeout.start();
        m_received.append(m_reply->read(m_cap + 1 - m_received.size()));
        if (m_received.size() > m_cap) Fail(kErrorReplyTooLarge);
    }

    void Finish() {
        if (!m_reply || m_done) return;
        ReadSome();
        if (m_done) return;
        QNetworkReply* reply = m_reply;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        if (!status.isValid() || (error != QNetworkReply::NoError && !HttpIsStatusError(error))) {
            Fail(error == QNetworkReply::NoError ? int(QNetworkReply::UnknownNetworkError) : int(error));
            return;
        }
        // Qt takes the connection's close for the end of whatever body it is reading, even one
        // whose length the server gave: a short one is a broken transfer, not a page.
        if (HttpBodyCutShort(*reply, m_received.size())) {
            Fail(int(QNetworkReply::RemoteHostClosedError));
            return;
        }
        m_done = true;
        m_timeout.stop();
        const QList<QNetworkReply::RawHeaderPair> headers = reply->rawHeaderPairs();
        const QUrl url = reply->url();
        m_reply = nullptr;
        reply->disconnect(&m_receiver);
        reply->deleteLater();
        const QByteArray body = std::exchange(m_received, QByteArray());
        m_client.TransferPageReceived(url, status.toInt(), headers, body);
    }

    void Fail(int code) {
        if (m_done) return;
        m_done = true;
        Drop();
        m_received.clear();
        m_client.TransferFailed(code);
    }

    HttpTransferClient& m_client;
    // The manager first: it goes last, with the replies it still owns.
    QNetworkAccessManager m_manager;
    QTimer m_timeout;
    // The receiver of the reply's and the timer's signals; disconnecting it silences a reply.
    QObject m_receiver;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QByteArray m_received;
    qint64 m_cap = 1;
    bool m_done = true;
};

}  // namespace

// The part's entries (feedback/HttpTransfer.h, HttpTransferPart).
extern "C" __attribute__((visibility("default"))) HttpTransfer* TavraHttpTransferNew(HttpTransferClient* client) {
    return client ? new QtHttpTransfer(*client) : nullptr;
}

extern "C" __attribute__((visibility("default"))) bool TavraHttpBodyCutShort(const QNetworkReply& reply, qint64 received) {
    return HttpBodyCutShort(reply, received);
}
