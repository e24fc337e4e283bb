#pragma once
// The small HTTP client of the version check and the reports. Its transfers run over Qt Network in
// the on-demand part "http" (feedback/HttpTransfer.h), loaded at the first request, so that a
// start maps none of Qt Network; this class and its module link none of it.
//
// One request at a time (Get or Post): HTTPS certificates are checked (no error is ignored), the
// transfer ends after the time-out without progress, a reply larger than the cap is cut off, and
// a redirect is followed only to the same scheme, host and port. The outcome arrives once, on the
// main thread's event loop (never inside Get or Post): Event_PageReceived when the server answered
// (any HTTP status, the body complete), or Event_Error with a number: Qt's
// QNetworkReply::NetworkError for a transport failure, or one of the numbers below. A body shorter
// than the length its server gave is a transport failure (RemoteHostClosedError): Qt may report it
// as a whole page when the server closes the connection in its middle. A chunked body gives no
// length to hold it to, and Qt 6.4 now and then reports one cut off inside a chunk as a page.
// Where the part cannot be loaded, every request fails with kErrorNoTransport (the loader logs
// why, once). Failures never raise.
//
// Main thread only. The socket may be deleted (deleteLater) from inside its own event.
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>

#include <memory>

#include "feedback/HttpTransfer.h"

// QNetworkReply's header gives the types of the events below (its raw header pairs, the error
// numbers' names) at compile time only: nothing here links Qt Network.
class HTTPSocket : public QObject, private HttpTransferClient {
    Q_OBJECT
public:
    // Our own error numbers (Qt's lie below 1000).
    static constexpr int kErrorTimeout = HttpTransfer::kErrorTimeout;
    static constexpr int kErrorReplyTooLarge = HttpTransfer::kErrorReplyTooLarge;
    static constexpr int kErrorRedirectRefused = HttpTransfer::kErrorRedirectRefused;
    // The part that makes the transfers cannot be loaded.
    static constexpr int kErrorNoTransport = HttpTransfer::kErrorNoTransport;

    explicit HTTPSocket(QObject* parent = nullptr);
    ~HTTPSocket() override;

    // The transfer time-out of new requests (30 s; tests set less). Milliseconds.
    static int TransferTimeoutMs();
    static void SetTransferTimeoutMs(int milliseconds);
    // The reply cap of new requests (64 KiB; tests and benchmarks may set it).
    static qint64 ReplyCapBytes();
    static void SetReplyCapBytes(qint64 bytes);

    // Sets the form body of the next Post (an already encoded form) and its content type.
    void SetFormData(const QByteArray& body, const QByteArray& contentType);
    void Get(const QUrl& url);
    void Post(const QUrl& url);

    // From Get or Post until the outcome is told (false inside the event).
    bool IsBusy() const { return m_busy; }

protected:
    virtual void Event_PageReceived(const QUrl& url, int httpStatus, const QList<QNetworkReply::RawHeaderPair>& headers,
                                    const QByteArray& content);
    virtual void Event_Error(int code);

private:
    void Start(const QUrl& url, bool post);
    void TransferPageReceived(const QUrl& url, int httpStatus, const QList<QPair<QByteArray, QByteArray>>& headers,
                              const QByteArray& body) override;
    void TransferFailed(int code) override;

    std::unique_ptr<HttpTransfer> m_transfer;  // made at the first request
    QByteArray m_body;
    QByteArray m_contentType;
    quint64 m_request = 0;  // the latest request's number
    bool m_busy = false;
};
