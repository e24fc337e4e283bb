/*
 * Runs one version check from request to outcome. Constructor turns the running version into
 * digits and creates the socket, whose constructor sends the GET at once. A received page and a
 * transport failure meet in OnResp, which passes the outcome to _SetResponse exactly once; that
 * stores it, settles the status, then calls Event_Complete and Complete in this order.
 */
#include "feedback/AppVerChecker.h"

#include <QStringDecoder>
#include <QUrlQuery>

#include "feedback/FeedbackSite.h"
#include "feedback/VerCheckMng.h"
#include "feedback/VerCheckParse.h"
#include "feedback/VerCheckRules.h"
#include "feedback/WinVerCheckChecking.h"
#include "feedback/WinVerCheckResp.h"
#include "foundation/ModMessage.h"

namespace {
// What the error box shows of a reply that is no version reply.
constexpr int kVerCheckShownReplyChars = 500;
}  // namespace

AppVerChecker::~AppVerChecker() = default;

// A step apart from the C++ constructor, because shared_from_this() throws until a shared_ptr owns
// the object.
void AppVerChecker::Constructor(bool showCheckingUI) {
    const QString digits = VerCheckRules::RequestDigits(VerCheckRules::RunningVersion());
    ShowCheckingUI = showCheckingUI;
    CheckSocket = new AppVerCheckerSockert(shared_from_this(), FeedbackSite::VerCheckUrl(), digits, showCheckingUI);
}

// RespIsErr starts as false, so it means something only once IsComplete is set; 4 also covers a
// page that arrived but was no version reply.
int AppVerChecker::GetStatus() const {
    if (!IsComplete) return 2;
    return RespIsErr ? 4 : 3;
}

bool AppVerChecker::HasUpdate(const QString& ignoredVersion) const {
    return VerCheckRules::HasUpdate(RespVer, VerCheckRules::RunningVersion(), ignoredVersion);
}

QString AppVerChecker::GetLastVer(bool formatted) const {
    return formatted ? VerCheckRules::FormatVer(RespVer) : RespVer;
}

// The three reply fields change together and only for a valid reply, so a rejected one leaves them
// as they were.
bool AppVerChecker::ParseResp(const QString& content) {
    const VerCheckParse::Reply reply = VerCheckParse::Parse(content);
    if (!reply.valid) return false;
    RespVer = reply.ver;
    RespUrl = reply.url;
    RespMsg = reply.msg;
    return true;
}

void AppVerChecker::_SetResponse(bool isError, const QString& content) {
    RespIsErr = isError;
    RespContent = content;
    // A page that does not parse turns into an error here, while RespContent keeps its text for
    // the error box.
    if (!isError && !ParseResp(content)) RespIsErr = true;
    // Set before the two calls below: with it still false GetStatus would give 2 and
    // AppVerCheckerUI would not open the new-version window.
    IsComplete = true;
    Event_Complete();
    if (Complete) Complete(*this);
    // The argument decides, not RespIsErr: a page that did not parse still sets the date, a
    // transport failure does not.
    if (!isError) VerCheckMng::SetCheckedDate();
}

void AppVerCheckerUI::Event_Complete() {
    const QString ignored = VerCheckMng::IgnoreVer();
    if (GetStatus() == 3 && HasUpdate(ignored)) {
        auto* window = new WinVerCheckResp;
        window->InitWithChecker(shared_from_this(), ShowCheckingUI);
        return;
    }
    if (!ShowCheckingUI) return;
    if (RespIsErr) {
        // RespContent is the error number after a transport failure, else the rejected page, cut
        // to its first 500 characters.
        ModMessage::Msg_ShowMessage(
            QStringLiteral("最新バージョンの情報を取得できませんでした。") + QChar(13) + QChar(13) +
                QStringLiteral("通信中にエラーが発生しました。インターネットに接続していないか、セキュリティソフト等によってhttp通信が"
                               "ブロックされている可能性があります。(エラーコード=") +
                RespContent.left(kVerCheckShownReplyChars) + QStringLiteral(")"),
            QString(), QStringLiteral("OK"), QString(), 0);
    } else {
        ModMessage::Msg_ShowMessage(QStringLiteral("利用可能なアップデートはありません。"), QString(),
                                    QStringLiteral("OK"), QString(), 0);
    }
}

AppVerCheckerSockert::AppVerCheckerSockert(std::shared_ptr<AppVerChecker> checker, const QUrl& address,
                                           const QString& digits, bool showCheckingUI)
    : ParentChecker(std::move(checker)) {
    if (showCheckingUI) m_checkingWindow = WinVerCheckChecking::Open();
    QUrl url = address;
    url.setQuery(QStringLiteral("ver=") + QString::fromLatin1(QUrl::toPercentEncoding(digits)));
    Get(url);
}

AppVerCheckerSockert::~AppVerCheckerSockert() { ParentChecker.reset(); }

// Out of line: QPointer needs the window's whole class, which the header only names.
WinVerCheckChecking* AppVerCheckerSockert::CheckingWindow() const { return m_checkingWindow.data(); }

// The HTTP status is not looked at: a server's error page goes on as content and ParseResp judges
// it.
void AppVerCheckerSockert::Event_PageReceived(const QUrl&, int, const QList<QNetworkReply::RawHeaderPair>&,
                                              const QByteArray& content) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    OnResp(false, decoder(content));
}

void AppVerCheckerSockert::Event_Error(int code) { OnResp(true, QString::number(code)); }

void AppVerCheckerSockert::OnResp(bool isError, const QString& text) {
    // A late event after the hand-over finds no checker and is dropped.
    const std::shared_ptr<AppVerChecker> checker = std::move(ParentChecker);
    ParentChecker.reset();
    if (!checker) return;
    deleteLater();
    // The local pointer keeps the checker alive through this call, and deleteLater has only queued
    // the socket's end, so m_checkingWindow can still be read afterwards.
    checker->_SetResponse(isError, text);
    if (m_checkingWindow) m_checkingWindow->close();
}
