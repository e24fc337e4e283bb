/*
 * Shows a small notice in the middle of the primary screen; Open makes it with new because closing
 * deletes it, after which the returned pointer must not be used.
 */
#include "feedback/WinVerCheckChecking.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "framework/Fonts.h"

WinVerCheckChecking::WinVerCheckChecking() : QWidget(nullptr, Qt::Tool) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("タヴラ"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(393, 77);
    setFont(FrameworkFont(QStringLiteral("System"), 13));
    m_text = new QLabel(QStringLiteral("最新バージョンを問い合わせています..."), this);
    m_text->setGeometry(20, 14, 253, 20);
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(70, 46, 252, 12);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out panels and docks. The 393 by 77 window starts 196 left of
        // and 38 above its center.
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

WinVerCheckChecking* WinVerCheckChecking::Open() {
    auto* window = new WinVerCheckChecking;
    window->show();
    return window;
}
