#pragma once
// The window "最新バージョンを問い合わせています..." shown while a check the user asked for waits
// for the server: a floating tool window with an indeterminate progress bar. It deletes itself
// when closed; a second close is harmless (hold it in a QPointer). Main thread only.
#include "framework/Runtime.h"
#include <QWidget>

class QLabel;
class QProgressBar;

class WinVerCheckChecking : public QWidget, public RuntimeCounted<WinVerCheckChecking> {
    Q_OBJECT
public:
    // Makes and shows a new window.
    static WinVerCheckChecking* Open();

    QLabel* StaticText1() const { return m_text; }
    QProgressBar* ProgressBar1() const { return m_progress; }

private:
    WinVerCheckChecking();

    QLabel* m_text = nullptr;
    QProgressBar* m_progress = nullptr;
};
