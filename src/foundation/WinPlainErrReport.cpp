/*
 * Lays out a read-only report above two buttons and turns the user's choice into a Boolean. Ask
 * keeps the window on the stack while its modal loop runs, and a guarded global pointer lets
 * Current reach it during that time.
 */
#include "foundation/WinPlainErrReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/Fonts.h"

namespace {
QPointer<WinPlainErrReport> g_current;
}

WinPlainErrReport::WinPlainErrReport(const QString& report, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("エラーレポート"));
    setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    resize(480, 320);

    auto* heading = new QLabel(QStringLiteral("想定外の問題が発生しました。以下の内容を開発者に報告して下さい。"), this);
    heading->setWordWrap(true);

    m_report = new QPlainTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString shown = report;
    // The pair has to go first: replacing single carriage returns before it would turn each pair
    // into two line feeds and show an extra empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(13), QChar(10));
    m_report->setPlainText(shown);

    m_continue = new QPushButton(QStringLiteral("続行"), this);
    // Leaves the default role with the quit button even while this one has the focus.
    m_continue->setAutoDefault(false);
    m_quit = new QPushButton(QStringLiteral("終了"), this);
    m_quit->setDefault(true);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_report, 1);
    layout->addLayout(buttons);
}

bool WinPlainErrReport::Ask(const QString& report) {
    WinPlainErrReport window(report);
    window.setWindowModality(Qt::ApplicationModal);
    g_current = &window;
    // Only the quit button accepts, so Escape and closing the window count as going on.
    const bool quit = window.exec() == QDialog::Accepted;
    window.close();
    return quit;
}

WinPlainErrReport* WinPlainErrReport::Current() { return g_current.data(); }
