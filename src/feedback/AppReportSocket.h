#pragma once
// A report to the maker: the form post of "app", "type", "title" and "msg" to the report script,
// and the message box of its outcome. A report counts as sent only when the server answers with
// a 2xx status; any other status shows the failure box, as a transport failure does.
// Main thread only.
#include <QString>

#include "feedback/HTTPSocket.h"

class AppReportSocket : public HTTPSocket {
    Q_OBJECT
public:
    AppReportSocket(const QString& url, const QString& app, const QString& type, const QString& title,
                    const QString& msg);
    ~AppReportSocket() override;

    // Starts the post and returns at once (once per socket).
    void SendReport();
    // Posted, and a 2xx reply has come.
    bool IsSent() const { return IsPosted && IsCompleted; }
    bool HasFailed() const { return m_failed; }

    QString pType;
    QString pApp;
    QString pTitle;
    QString pMsg;
    QString url;
    QString msgOnErr;
    QString msgOnSuccess;

protected:
    void Event_PageReceived(const QUrl& address, int httpStatus, const QList<QNetworkReply::RawHeaderPair>& headers,
                            const QByteArray& content) override;
    void Event_Error(int code) override;

private:
    void ShowFailure();
    // The outcome has come (or the socket goes without one): it no longer counts in flight.
    void EndFlight();

    bool IsPosted = false;
    bool IsCompleted = false;
    bool m_failed = false;
    bool m_inFlight = false;
};
