#pragma once
// The network half of HTTPSocket: one HTTP transfer over Qt Network (QNetworkAccessManager), built
// in the on-demand part "http" (platform/OnDemandLibrary.h), so that a start maps none of Qt
// Network's libraries (and Kerberos, GSSAPI, libproxy and the resolver under them) and this module
// links none of them.
//
// A transfer runs one request at a time with the checks HTTPSocket's header states: HTTPS
// certificates checked, the time-out without progress, the reply cap, redirects only to the same
// scheme, host and port, a body shorter than its given length a failure. Its outcome goes to its
// client once, from the main thread's event loop (never from inside Start), as the client's last
// use of the transfer: the client may deleteLater the transfer's owner from inside it.
// Main thread only.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <memory>

class QNetworkReply;

// What a transfer tells its owner, who outlives it.
class HttpTransferClient {
public:
    // The server answered: any HTTP status, the raw header pairs, the whole body (at most the cap).
    virtual void TransferPageReceived(const QUrl& url, int httpStatus, const QList<QPair<QByteArray, QByteArray>>& headers,
                                      const QByteArray& body) = 0;
    // The transfer failed: Qt's QNetworkReply::NetworkError number, or one of HttpTransfer's below.
    virtual void TransferFailed(int code) = 0;

protected:
    ~HttpTransferClient() = default;
};

struct HttpTransferRequest {
    QUrl url;
    bool post = false;
    QByteArray body;  // a post's body and its content type
    QByteArray contentType;
    int timeoutMs = 30000;  // without progress
    qint64 replyCapBytes = 64 * 1024;
};

class HttpTransfer {
public:
    // Our own error numbers (Qt's lie below 1000).
    static constexpr int kErrorTimeout = 1001;
    static constexpr int kErrorReplyTooLarge = 1002;
    static constexpr int kErrorRedirectRefused = 1003;
    // No transfer could be made: the part cannot be loaded (its loader logs why, once).
    static constexpr int kErrorNoTransport = 1004;

    // Ends a running request without a word to the client (the one way to cancel).
    virtual ~HttpTransfer() = default;
    // Starts a request; one still running ends first without a word.
    virtual void Start(const HttpTransferRequest& request) = 0;

    // A new transfer that tells `client`; null where the part cannot be loaded (logged once).
    static std::unique_ptr<HttpTransfer> Make(HttpTransferClient& client);
    // The part transfers are made from ("http"); a test names one that is missing. Null puts
    // "http" back. Answers the previous name; `name` must outlive its use.
    static const char* SetPart(const char* name);
};

// The part's C entries, found through OnDemandLibrary::Function.
namespace HttpTransferPart {
inline constexpr char kName[] = "http";
// A new transfer telling the client, the caller's to delete.
inline constexpr char kNew[] = "TavraHttpTransferNew";
using New = HttpTransfer* (*)(HttpTransferClient* client);
// Whether a reply Qt finished without error holds less than the length its server gave
// (`received` bytes of body read). A body Qt unpacked (gzip) is checked by Qt alone: its length
// was the packed body's. Qt takes the connection's close for the end of whatever body it is
// reading, so a transfer fails such a reply (RemoteHostClosedError).
inline constexpr char kBodyCutShort[] = "TavraHttpBodyCutShort";
using BodyCutShort = bool (*)(const QNetworkReply& reply, qint64 received);
}  // namespace HttpTransferPart
