#pragma once
// One version check: the request to the maker's server, the parsed reply and the status.
//
// The checker holds its socket and the socket holds the checker until the socket has handed over
// the reply or the failure; then the socket lets go of the checker and deletes itself later, and
// the checker lives as long as something else holds it (a new-version window). AppVerCheckerUI
// reports the outcome to the user. Main thread only.
#include <functional>
#include <memory>

#include <QPointer>
#include <QString>

#include "feedback/HTTPSocket.h"

class AppVerCheckerSockert;
class WinVerCheckChecking;

class AppVerChecker : public std::enable_shared_from_this<AppVerChecker> {
public:
    AppVerChecker() = default;
    virtual ~AppVerChecker();
    AppVerChecker(const AppVerChecker&) = delete;
    AppVerChecker& operator=(const AppVerChecker&) = delete;

    // Starts the check (must be held by a shared_ptr).
    void Constructor(bool showCheckingUI);

    // 2 waiting, 3 done with a valid reply, 4 failed.
    virtual int GetStatus() const;
    virtual bool HasUpdate(const QString& ignoredVersion) const;
    virtual QString GetUpdateUrl() const { return RespUrl; }
    virtual QString GetUpdateMessage() const { return RespMsg; }
    virtual QString GetLastVer(bool formatted) const;
    // Stores an outcome (the socket's call): the flag, the reply text or the error number.
    virtual void _SetResponse(bool isError, const QString& content);

    bool ShowsCheckingUI() const { return ShowCheckingUI; }
    bool IsError() const { return RespIsErr; }
    QString ResponseContent() const { return RespContent; }
    AppVerCheckerSockert* Socket() const { return CheckSocket.data(); }

    // Told after every outcome, after Event_Complete (callers that keep a plain checker).
    std::function<void(AppVerChecker&)> Complete;

protected:
    virtual void Event_Complete() {}

    QPointer<AppVerCheckerSockert> CheckSocket;
    bool RespIsErr = false;
    bool IsComplete = false;
    QString RespContent;
    QString RespVer;
    QString RespUrl;
    QString RespMsg;
    bool ShowCheckingUI = false;

private:
    bool ParseResp(const QString& content);
};

// Reports the outcome: a newer version opens WinVerCheckResp; with the checking window asked
// for, no update and failures show their message boxes.
class AppVerCheckerUI : public AppVerChecker {
protected:
    void Event_Complete() override;
};

class AppVerCheckerSockert : public HTTPSocket {
    Q_OBJECT
public:
    // Keeps the checker, opens the checking window when asked and sends the GET of the address
    // followed by "?ver=" and the digits.
    AppVerCheckerSockert(std::shared_ptr<AppVerChecker> checker, const QUrl& address, const QString& digits,
                         bool showCheckingUI);
    ~AppVerCheckerSockert() override;

    WinVerCheckChecking* CheckingWindow() const;

protected:
    void Event_PageReceived(const QUrl& url, int httpStatus, const QList<QNetworkReply::RawHeaderPair>& headers,
                            const QByteArray& content) override;
    void Event_Error(int code) override;
    void OnResp(bool isError, const QString& text);

private:
    std::shared_ptr<AppVerChecker> ParentChecker;
    QPointer<WinVerCheckChecking> m_checkingWindow;
};
