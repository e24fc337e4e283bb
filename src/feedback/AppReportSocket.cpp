/*
 * Posts error reports and user comments and tells the user how each one ended. SendErrReport and
 * SendCommentReport go through ReportStart, which makes a socket, records it as the latest and
 * posts. The outcome arrives later in Event_PageReceived or Event_Error; both take the post out of
 * the in-flight count before showing a box. The latest socket is kept after its outcome so that
 * Soc can be asked about it, while one replaced during its post deletes itself once its outcome
 * has been shown.
 */
#include "feedback/AppReportSocket.h"

#include <QPointer>

#include "feedback/FeedbackSite.h"
#include "feedback/FormEncoder.h"
#include "feedback/TavraSystemReportPost.h"
#include "feedback/WinCommentReport.h"
#include "foundation/ModMessage.h"

namespace {
// The QPointer turns null when the socket is destroyed, so Soc gives null then, as it does before
// the first report.
QPointer<AppReportSocket>& ReportLatestSocket() {
    static QPointer<AppReportSocket> socket;
    return socket;
}

// The posts whose outcome has not come yet: the latest and the busy ones it replaced.
int& ReportInFlightCount() {
    static int count = 0;
    return count;
}

const QChar kReportSockCR(13);

// An empty text shows no box, so a socket whose messages were not set finishes silently.
void ReportShowBox(const QString& text) {
    if (!text.isEmpty()) ModMessage::Msg_ShowMessage(text, QString(), QStringLiteral("OK"), QString(), 0);
}

// The false returned says nothing about the outcome, which is not known yet; the message box and
// Soc tell it.
bool ReportStart(const QString& type, const QString& title, const QString& body, const QString& success,
                 const QString& failure) {
    auto* socket = new AppReportSocket(FeedbackSite::ReportUrl().toString(QUrl::FullyEncoded), QStringLiteral("tavra"),
                                       type, title, body);
    // The module holds the latest socket; the one it replaces ends when its post has.
    if (AppReportSocket* previous = ReportLatestSocket().data(); previous && !previous->IsBusy()) previous->deleteLater();
    ReportLatestSocket() = socket;
    // Both texts are set before the post starts, because the outcome handlers read them from the
    // socket.
    socket->msgOnSuccess = success;
    socket->msgOnErr = failure;
    socket->SendReport();
    return false;
}
}  // namespace

AppReportSocket::AppReportSocket(const QString& address, const QString& app, const QString& type, const QString& title,
                                 const QString& msg)
    : pType(type), pApp(app), pTitle(title), pMsg(msg), url(address) {}

// A socket destroyed before its outcome must still leave the count, or ReportsInFlight would stay
// too high.
AppReportSocket::~AppReportSocket() { EndFlight(); }

void AppReportSocket::EndFlight() {
    // The flag lets each post be subtracted once, although an outcome handler and later the
    // destructor both call this.
    if (!m_inFlight) return;
    m_inFlight = false;
    --ReportInFlightCount();
}

void AppReportSocket::SendReport() {
    // IsPosted is not cleared after a failure, so another attempt needs a new socket.
    if (IsPosted) return;
    SetFormData(FormEncoder::Encode({{QStringLiteral("app"), pApp},
                                     {QStringLiteral("type"), pType},
                                     {QStringLiteral("title"), pTitle},
                                     {QStringLiteral("msg"), pMsg}}),
                QByteArray(FormEncoder::kContentType));
    // The flags and the count are set before Post, so an outcome reported during that call would
    // find them in place.
    IsPosted = true;
    m_inFlight = true;
    ++ReportInFlightCount();
    Post(QUrl(url, QUrl::StrictMode));
}

void AppReportSocket::Event_PageReceived(const QUrl&, int httpStatus, const QList<QNetworkReply::RawHeaderPair>&,
                                         const QByteArray&) {
    EndFlight();
    // A 204 counts as sent; a 302 or 404 arriving here goes the way of a failure.
    if (httpStatus < 200 || httpStatus > 299) {
        ShowFailure();
        return;
    }
    IsCompleted = true;
    // Decided before the box, because another report can start while it is open. ReportStart may
    // then find this socket idle and delete it, so a socket that was still the latest must not be
    // touched after the box closes. One already replaced has no other owner and deletes itself.
    // ShowFailure keeps the same order.
    const bool replaced = ReportLatestSocket().data() != this;
    ReportShowBox(msgOnSuccess);
    if (replaced) deleteLater();
}

void AppReportSocket::Event_Error(int) {
    EndFlight();
    ShowFailure();
}

void AppReportSocket::ShowFailure() {
    // Set before the box opens, so HasFailed already answers true while the user is reading it.
    m_failed = true;
    const bool replaced = ReportLatestSocket().data() != this;
    ReportShowBox(msgOnErr);
    if (replaced) deleteLater();
}

namespace TavraSystemReport {

QString ErrReportSuccessText() {
    return QStringLiteral("エラー情報を作者宛に送信しました。") + kReportSockCR + kReportSockCR +
           QStringLiteral("ご協力ありがとうございます。") + kReportSockCR +
           QStringLiteral("送信された情報は入力頂いたコメントと「エラー詳細」の内容のみです。それ以外の情報を収集することはありません。  ");
}

QString ErrReportFailureText() {
    return QStringLiteral("エラー情報の送信に失敗しました。") + kReportSockCR + kReportSockCR +
           QStringLiteral("接続できません。ネットワークに接続できないか、レポート送信先のシステムが正常に動作していない可能性があります。") +
           kReportSockCR + QStringLiteral("作者への連絡が必要な場合は、お手数ですがWebサイト（") +
           FeedbackSite::Root().toString() + QStringLiteral("）から直接ご連絡下さい。");
}

QString CommentSuccessText() {
    return QStringLiteral("ご協力ありがとうございます。") + kReportSockCR + kReportSockCR +
           QStringLiteral("頂いたコメントを作者宛に送信しました。");
}

QString CommentFailureText() {
    return QStringLiteral("コメント情報の送信に失敗しました。") + kReportSockCR + kReportSockCR +
           QStringLiteral("送信に失敗しました。ネットワークに接続できないか、レポート送信先のシステムが正常に動作していない可能性があります。") +
           kReportSockCR + QStringLiteral("お手数ですがWebサイト（") + FeedbackSite::Root().toString() +
           QStringLiteral("）から直接ご連絡下さい。");
}

bool SendErrReport(const QString& body) {
    return ReportStart(QStringLiteral("report"), QStringLiteral("ExceptionReport from Tavra"), body,
                       ErrReportSuccessText(), ErrReportFailureText());
}

bool SendCommentReport(const QString& body) {
    return ReportStart(QStringLiteral("comment"), QStringLiteral("Message from Tavra"), body, CommentSuccessText(),
                       CommentFailureText());
}

AppReportSocket* Soc() { return ReportLatestSocket().data(); }

int ReportsInFlight() { return ReportInFlightCount(); }

void OpenCommentWindow() {
    WinCommentReport window;
    window.exec();
    window.close();
}

}  // namespace TavraSystemReport
