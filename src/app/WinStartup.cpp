/*
 * Builds a small main window with a centred name-and-version label and two menus, one to quit and
 * one for the debug log and the cache status window.
 */
#include "app/WinStartup.h"

#include "foundation/AppBase.h"
#include "foundation/LogMng.h"
#include "framework/Fonts.h"
#include "tasks/WinCPicViewer.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>

WinStartup::WinStartup(QWidget* parent) : QMainWindow(parent) {
    // Qt deletes the window once it closes, so it must be made with new and not used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("タヴラ"));
    resize(480, 240);

    auto* label = new QLabel(QStringLiteral("タヴラ %1").arg(QApplication::applicationVersion()), this);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(FrameworkFont(QStringLiteral("Osaka"), 24));
    setCentralWidget(label);

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル"));
    file->addAction(QStringLiteral("終了"), QKeySequence::Quit, [] { App()->Quit(0); });
    QMenu* dev = menuBar()->addMenu(QStringLiteral("開発"));
    dev->addAction(QStringLiteral("ログを表示"), this, &WinStartup::ShowLog);
    dev->addAction(QStringLiteral("メモリとディスクキャッシュの状態"), this, [] { WinCPicViewer::Instance()->show(); });
}

void WinStartup::ShowLog() {
    // The switch goes on first, so the row below is added with it already set.
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog(QStringLiteral("Log"), QStringLiteral("ログを開始しました"));
}
