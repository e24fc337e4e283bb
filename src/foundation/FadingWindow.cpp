#include "foundation/FadingWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "foundation/ZuExWinMng.h"

FadingWindow::FadingWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

FadingWindow::~FadingWindow() = default;

void FadingWindow::Show() {
    if (!m_everShown) {
        m_everShown = true;
        m_shown = true;
        ZuExWinMng::AppearWindow(this);
        return;
    }
    m_shown = true;
    show();
}

void FadingWindow::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    if (m_shown && isVisible() && !QCoreApplication::closingDown()) {
        // The fade's end closes the window again; it then finds it no longer shown.
        m_shown = false;
        ZuExWinMng::DisappearWindow(this);
        event->ignore();
        return;
    }
    m_shown = false;
    IsClosed = true;
    event->accept();
    Event_Close();
}
