#pragma once
// The one-line text input window: a prompt, the field and a unit, with "キャンセル" and "OK".
// At most one exists: Take() makes it on first use; ModMessage closes it (CloseWindow, which
// deletes it) after each question, and the next question makes a new one. Main thread only.
#include "framework/Runtime.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class WinAsk : public QDialog, public RuntimeCounted<WinAsk> {
    Q_OBJECT
public:
    // The open window, or nullptr.
    static WinAsk* Current();
    // The open window; makes one when none is open.
    static WinAsk* Take();

    // Shows the prompt, the unit and the default answer (all selected, so typing replaces it) and
    // waits until the user dismissed the window: window-modal to the parent's window when a parent
    // is given, application-modal otherwise. "OK" keeps the field; "キャンセル" and Escape empty it.
    void SetFocus(const QString& defaultAnswer, const QString& prompt, const QString& unit, QWidget* parent);
    // Closes the window after a question and lets it go; the next Take() makes a new one.
    void CloseWindow();

    QLabel* STMsg1() const { return m_stMsg1; }
    QLineEdit* EF1() const { return m_ef1; }
    QLabel* STMsg2() const { return m_stMsg2; }
    QPushButton* PushButton1() const { return m_pushButton1; }
    QPushButton* PushButton2() const { return m_pushButton2; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinAsk();

    QLabel* m_stMsg1 = nullptr;
    QLineEdit* m_ef1 = nullptr;
    QLabel* m_stMsg2 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QPushButton* m_pushButton1 = nullptr;
};
