/*
 * Runs requests through a transfer object and turns its callbacks into the two events that
 * subclasses override. Start numbers the request, marks the socket busy and hands over a filled-in
 * request; the transfer answers through TransferPageReceived or TransferFailed.
 */
#include "feedback/HTTPSocket.h"

#include <QMetaObject>

#include <atomic>

namespace {
// Shared by all sockets and copied into each request at its start, so a change leaves running
// requests alone.
std::atomic<int> g_httpTimeoutMs{30000};
std::atomic<qint64> g_httpReplyCap{64 * 1024};
}  // namespace

HTTPSocket::HTTPSocket(QObject* parent) : QObject(parent) {}

// The transfer goes with its member, without a word to this socket.
HTTPSocket::~HTTPSocket() = default;

int HTTPSocket::TransferTimeoutMs() { return g_httpTimeoutMs.load(); }

void HTTPSocket::SetTransferTimeoutMs(int milliseconds) { g_httpTimeoutMs.store(milliseconds > 0 ? milliseconds : 1); }

qint64 HTTPSocket::ReplyCapBytes() { return g_httpReplyCap.load(); }

void HTTPSocket::SetReplyCapBytes(qint64 bytes) { g_httpReplyCap.store(bytes > 0 ? bytes : 1); }

void HTTPSocket::SetFormData(const QByteArray& body, const QByteArray& contentType) {
    // Both values stay after a Post, and another Post without new form data sends them again.
    m_body = body;
    m_contentType = contentType;
}

void HTTPSocket::Get(const QUrl& url) { Start(url, false); }

void HTTPSocket::Post(const QUrl& url) { Start(url, true); }

void HTTPSocket::Start(const QUrl& url, bool post) {
    const quint64 request = ++m_request;
    m_busy = true;
    // Kept for later requests; after a failed attempt the next request tries again.
    if (!m_transfer) m_transfer = HttpTransfer::Make(*this);
    if (!m_transfer) {
        // Told from the event loop as every outcome is: subclasses start in their constructors. A
        // later request or the socket's end drops it.
        QMetaObject::invokeMethod(
            this,
            [this, request] {
                // If request 1 found no transfer and request 2 began before the loop ran,
                // m_request is 2 and the report for 1 is dropped.
                if (request == m_request && m_busy) TransferFailed(kErrorNoTransport);
            },
            Qt::QueuedConnection);
        return;
    }
    HttpTransferRequest transfer;
    transfer.url = url;
    transfer.post = post;
    if (post) {
        transfer.body = m_body;
        transfer.contentType = m_contentType;
    }
    transfer.timeoutMs = TransferTimeoutMs();
    transfer.replyCapBytes = ReplyCapBytes();
    m_transfer->Start(transfer);
}

void HTTPSocket::TransferPageReceived(const QUrl& url, int httpStatus, const QList<QPair<QByteArray, QByteArray>>& headers,
                                      const QByteArray& body) {
    // Cleared before the event, since the handler may start the next request, which sets it again.
    m_busy = false;
    Event_PageReceived(url, httpStatus, headers, body);
}

void HTTPSocket::TransferFailed(int code) {
    m_busy = false;
    Event_Error(code);
}

void HTTPSocket::Event_PageReceived(const QUrl&, int, const QList<QNetworkReply::RawHeaderPair>&, const QByteArray&) {}

void HTTPSocket::Event_Error(int) {}
