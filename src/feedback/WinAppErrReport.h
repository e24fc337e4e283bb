#pragma once
// The modal window "エラー報告" of an exception that nothing caught: the choice to go on ("続行")
// or to quit ("終了"), an optional report with a comment, and the error detail behind a
// disclosure triangle (the window is 300 pixels high with the detail hidden, 520 with it shown).
//
// The buttons call CloseWithSelected, which sends the report when "エラー報告を送信する" is on
// and hides the window; the caller reads GetShouldQuit and closes it. A press in the disabled
// comment area turns the box on. Main thread only.
#include "framework/Runtime.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class WinAppErrReport : public QDialog, public RuntimeCounted<WinAppErrReport> {
    Q_OBJECT
public:
    explicit WinAppErrReport(QWidget* parent = nullptr);

    // The window of the unhandled-exception path: shows the detail modally and answers the
    // choice (true: quit).
    static bool Ask(const QString& detail);
    // The window Ask is showing, or nullptr.
    static WinAppErrReport* Current();

    void SetReport(const QString& detail);
    // The detail exactly as the area holds it (line ends as carriage returns).
    QString Report() const;
    void SetDetailVisible(bool shown);
    bool IsDetailVisible() const { return IsDetailVisivle; }
    void CloseWithSelected(bool quit);
    bool GetShouldQuit() const { return ShouldQuit; }

    QCheckBox* CBSendReport() const { return m_send; }
    QPlainTextEdit* EFComment() const { return m_comment; }
    QPlainTextEdit* EFReport() const { return m_report; }
    QToolButton* DTDetail() const { return m_triangle; }
    QLabel* StaticText3() const { return m_detailCaption; }
    QPushButton* PushButton1() const { return m_continue; }
    QPushButton* PushButton2() const { return m_quit; }

    // Escape and the window's close box answer as 続行 does: the report goes when it was ticked.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();

    bool ShouldQuit = false;
    bool IsDetailVisivle = false;
    QLabel* m_icon = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_explanation = nullptr;
    QCheckBox* m_send = nullptr;
    QLabel* m_prompt = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QToolButton* m_triangle = nullptr;
    QLabel* m_detailCaption = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QPushButton* m_quit = nullptr;
    QPushButton* m_continue = nullptr;
};
