#pragma once
// The small HTTP client of the version check and the reports, over QNetworkAccessManager.
//
// One request at a time (Get or Post): HTTPS certificates are checked (no error is ignored), the
// transfer ends after the time-out without progress, a reply larger than the cap is cut off, and
// a redirect is followed only to the same scheme, host and port. The outcome arrives once, on the
// main thread's event loop: Event_PageReceived when the server answered (any HTTP status, the
// body complete), or Event_Error with a number: Qt's QNetworkReply::NetworkError for a transport
// failure, or one of the numbers below. A body shorter than the length its server gave is a
// transport failure (RemoteHostClosedError): Qt may report it as a whole page when the server
// closes the connection in its middle. A chunked body gives no length to hold it to, and Qt 6.4
// now and then reports one cut off inside a chunk as a page. Failures never raise.
//
// Main thread only. The socket may be deleted (deleteLater) from inside its own event.
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QTimer;

class HTTPSocket : public QObject {
    Q_OBJECT
public:
    // Our own error numbers (Qt's lie below 1000).
    static constexpr int kErrorTimeout = 1001;
    static constexpr int kErrorReplyTooLarge = 1002;
    static constexpr int kErrorRedirectRefused = 1003;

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

    bool IsBusy() const { return m_reply != nullptr; }

    // Whether a reply Qt finished without error holds less than the length its server gave
    // (`received` bytes of body read). A body Qt unpacked (gzip) is checked by Qt alone: its
    // length was the packed body's.
    static bool BodyCutShort(const QNetworkReply& reply, qint64 received);

protected:
    virtual void Event_PageReceived(const QUrl& url, int httpStatus, const QList<QNetworkReply::RawHeaderPair>& headers,
                                    const QByteArray& content);
    virtual void Event_Error(int code);

private:
    void Start(const QUrl& url, bool post);
    void ReadSome();
    void Finish();
    void Fail(int code);
    void OnRedirected(const QUrl& target);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timeout = nullptr;
    QUrl m_url;
    QByteArray m_body;
    QByteArray m_contentType;
    QByteArray m_received;
    qint64 m_cap = 0;
    bool m_done = false;
};
