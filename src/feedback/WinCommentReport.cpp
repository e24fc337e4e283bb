/*
 * Collects a free-text comment in a modal dialog and hands it over for sending. Both buttons go
 * through CloseWithSelected, which builds and sends the body only for 送信 and then hides the
 * window. The object outlives the hiding, so the caller can still reach it through Current() until
 * it is destroyed.
 */
#include "feedback/WinCommentReport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "feedback/FeedbackSite.h"
#include "feedback/FeedbackWidgets.h"
#include "feedback/TavraSystemReportPost.h"
#include "foundation/TavraSystemReport.h"
#include "framework/Fonts.h"

namespace {
// Set by the constructor, so the window made last wins; it turns null by itself when that window
// is destroyed.
QPointer<WinCommentReport> g_commentCurrent;

}  // namespace

WinCommentReport::WinCommentReport(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("コメントを送る"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(FrameworkFont(QStringLiteral("System"), 13));
    setModal(true);
    // The size never changes, so each control is placed once here and no layout pass is needed on
    // resize.
    setFixedSize(532, 335);
    g_commentCurrent = this;

    m_icon = new QLabel(this);
    m_icon->setPixmap(FeedbackWidgets::AppIconPicture());
    m_icon->setGeometry(31, 17, 64, 64);
    FeedbackWidgets::SystemLabel(QStringLiteral("タヴラの開発にご協力下さい！"), 13, true, false, this)->setGeometry(103, 17, 409, 20);
    FeedbackWidgets::SystemLabel(QStringLiteral("タヴラをよりまともにするため、動作報告やご意見・ご要望を募集しています。ご協力をお願いします。"
                                "作者のホームページ（") +
                     FeedbackSite::Root().toString() + QStringLiteral("）や作者のページ（") +
                     FeedbackSite::AuthorPage().toString() + QStringLiteral("）でもコメントを受け付けています。"),
                 11, false, true, this)
        ->setGeometry(103, 42, 409, 62);
    FeedbackWidgets::SystemLabel(QStringLiteral("ご意見・動作報告・ご要望等："), 11, false, false, this)->setGeometry(31, 108, 470, 18);
    m_comment = new QPlainTextEdit(this);
    m_comment->setFont(FrameworkFont(QStringLiteral("System"), 11));
    m_comment->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab character into the comment.
    m_comment->setTabChangesFocus(true);
    m_comment->setGeometry(31, 128, 470, 99);
    FeedbackWidgets::SystemLabel(QStringLiteral("＊送信されるレポートには上記に加えて「OSのバージョン」「タヴラのバージョン」が含まれます。それ以外のシステム情報・ユーザ情報を収集する事はありません。") +
                     QChar(10),
                 11, false, true, this)
        ->setGeometry(31, 233, 470, 50);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setAutoDefault(false);
    m_cancel->setGeometry(324, 295, 96, 20);
    m_send = new QPushButton(QStringLiteral("送信"), this);
    // Return reaches this button only while the focus is outside the comment area, which takes the
    // key as a new line.
    m_send->setDefault(true);
    m_send->setGeometry(432, 295, 80, 20);
    connect(m_send, &QPushButton::clicked, this, [this] { CloseWithSelected(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CloseWithSelected(false); });
    m_comment->setFocus();
}

WinCommentReport* WinCommentReport::Current() { return g_commentCurrent.data(); }

// Escape does not come through here: QDialog's own reject() hides the window, and nothing is sent.
// With send true the comment is passed on even when it is empty.
void WinCommentReport::CloseWithSelected(bool send) {
    if (send) {
        QString comment = m_comment->toPlainText();
        // toPlainText() separates lines with code 10; the body is built with code 13 in its place.
        comment.replace(QChar(10), QChar(13));
        TavraSystemReport::SendCommentReport(TavraSystemReport::CommentBody(TavraSystemReport::GetAppInfo(), comment));
    }
    hide();
}
