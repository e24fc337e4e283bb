#pragma once
// The modal window "コメントを送る": a comment to the maker. "送信" posts the comment body (the
// application information first, the comment as typed) and hides the window; "キャンセル" only
// hides it. The caller closes it. Main thread only.
#include "framework/Runtime.h"
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class WinCommentReport : public QDialog, public RuntimeCounted<WinCommentReport> {
    Q_OBJECT
public:
    explicit WinCommentReport(QWidget* parent = nullptr);
    // The window OpenCommentWindow is showing, or nullptr.
    static WinCommentReport* Current();

    void CloseWithSelected(bool send);

    QPlainTextEdit* EFComment() const { return m_comment; }
    QPushButton* PushButton1() const { return m_send; }
    QPushButton* PushButton2() const { return m_cancel; }

private:
    QLabel* m_icon = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
};
