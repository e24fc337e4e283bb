#include "feedback/HTTPSocket.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

namespace {
std::atomic<int> g_httpTimeoutMs{30000};
std::atomic<qint64> g_httpReplyCap{64 * 1024};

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
}  // namespace

HTTPSocket::HTTPSocket(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] { Fail(kErrorTimeout); });
}

HTTPSocket::~HTTPSocket() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

int HTTPSocket::TransferTimeoutMs() { return g_httpTimeoutMs.load(); }

void HTTPSocket::SetTransferTimeoutMs(int milliseconds) { g_httpTimeoutMs.store(milliseconds > 0 ? milliseconds : 1); }

qint64 HTTPSocket::ReplyCapBytes() { return g_httpReplyCap.load(); }

void HTTPSocket::SetReplyCapBytes(qint64 bytes) { g_httpReplyCap.store(bytes > 0 ? bytes : 1); }

void HTTPSocket::SetFormData(const QByteArray& body, const QByteArray& contentType) {
    m_body = body;
    m_contentType = contentType;
}

void HTTPSocket::Get(const QUrl& url) { Start(url, false); }

void HTTPSocket::Post(const QUrl& url) { Start(url, true); }

void HTTPSocket::Start(const QUrl& url, bool post) {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_url = url;
    m_received.clear();
    m_cap = ReplyCapBytes();
    m_done = false;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tavra"));
    // The body is read as it comes, so that a reply over the cap is cut without being held.
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
        m_reply = m_manager->post(request, m_body);
    } else {
        m_reply = m_manager->get(request);
    }
    m_reply->setReadBufferSize(16 * 1024);
    connect(m_reply, &QNetworkReply::readyRead, this, &HTTPSocket::ReadSome);
    connect(m_reply, &QNetworkReply::finished, this, &HTTPSocket::Finish);
    connect(m_reply, &QNetworkReply::redirected, this, &HTTPSocket::OnRedirected);
    connect(m_reply, &QNetworkReply::uploadProgress, m_timeout, [this] { m_timeout->start(); });
    m_timeout->start(TransferTimeoutMs());
}

void HTTPSocket::OnRedirected(const QUrl& target) {
    if (!m_reply) return;
    const QUrl resolved = m_reply->url().resolved(target);
    if (HttpSameServer(resolved, m_url)) {
        emit m_reply->redirectAllowed();
        return;
    }
    Fail(kErrorRedirectRefused);
}

void HTTPSocket::ReadSome() {
    if (!m_reply || m_done) return;
    m_timeout->start();
    const QByteArray chunk = m_reply->read(m_cap + 1 - m_received.size());
    m_received.append(chunk);
    if (m_received.size() > m_cap) Fail(kErrorReplyTooLarge);
}

void HTTPSocket::Finish() {
    if (!m_reply || m_done) return;
    ReadSome();
    if (m_done) return;
    QNetworkReply* reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (status.isValid() && (error == QNetworkReply::NoError || HttpIsStatusError(error))) {
        // Qt takes the connection's close for the end of whatever body it is reading, even one
        // whose length the server gave: a short one is a broken transfer, not a page.
        if (BodyCutShort(*reply, m_received.size())) {
            Fail(int(QNetworkReply::RemoteHostClosedError));
            return;
        }
        m_done = true;
        m_timeout->stop();
        const QList<QNetworkReply::RawHeaderPair> headers = reply->rawHeaderPairs();
        const QUrl url = reply->url();
        m_reply = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
        const QByteArray content = std::exchange(m_received, QByteArray());
        Event_PageReceived(url, status.toInt(), headers, content);
        return;
    }
    Fail(error == QNetworkReply::NoError ? int(QNetworkReply::UnknownNetworkError) : int(error));
}

bool HTTPSocket::BodyCutShort(const QNetworkReply& reply, qint64 received) {
    if (reply.attribute(QNetworkRequest::OriginalContentLengthAttribute).isValid()) return false;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && received < length.toLongLong();
}

void HTTPSocket::Fail(int code) {
    if (m_done) return;
    m_done = true;
    m_timeout->stop();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_received.clear();
    Event_Error(code);
}

void HTTPSocket::Event_PageReceived(const QUrl&, int, const QList<QNetworkReply::RawHeaderPair>&, const QByteArray&) {}

void HTTPSocket::Event_Error(int) {}
