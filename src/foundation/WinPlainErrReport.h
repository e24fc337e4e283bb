#pragma once
// The plain error-report window, shown until the application installs its own
// (TavraSystemReport::SetWindowFunction): the report of an unexpected failure, read-only, with "終了" (quit) and
// "続行" (go on). Main thread only.
#include "framework/Runtime.h"
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class WinPlainErrReport : public QDialog, public RuntimeCounted<WinPlainErrReport> {
    Q_OBJECT
public:
    // The report's line ends are carriage returns.
    explicit WinPlainErrReport(const QString& report, QWidget* parent = nullptr);

    // Shows a new window application-modal, closes it and answers true when the user chose "終了".
    static bool Ask(const QString& report);
    // The window Ask is showing, or nullptr.
    static WinPlainErrReport* Current();

    QPlainTextEdit* ReportField() const { return m_report; }
    QPushButton* QuitButton() const { return m_quit; }
    QPushButton* ContinueButton() const { return m_continue; }

private:
    QPlainTextEdit* m_report = nullptr;
    QPushButton* m_quit = nullptr;
    QPushButton* m_continue = nullptr;
};
