#include "foundation/FadingWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "foundation/ZuExWinMng.h"

namespace {
// Set by the application shell for the whole of a quit.
bool g_fadingWindowQuitSet = false;
// Raised while a quit request is being handled (its handling closes every window).
bool g_fadingWindowQuitEvent = false;

// Watches the application object for quit requests. Application-wide event filters see an event
// before its receiver does, so the flag is up while QApplication closes the windows.
class FadingWindowQuitWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            g_fadingWindowQuitEvent = true;
            // A quit that a window refused leaves the program running: let go once it is over.
            QTimer::singleShot(0, this, [] { g_fadingWindowQuitEvent = false; });
        }
        return false;
    }
};

void FadingWindowWatchQuits() {
    static QPointer<FadingWindowQuitWatch> watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (!watch) {
        watch = new FadingWindowQuitWatch(app);
        QObject::connect(app, &QCoreApplication::aboutToQuit, watch, [] { g_fadingWindowQuitSet = true; });
    }
    // Installing again puts the watch first in line, so a filter installed since (one that eats
    // the quit request to handle it itself) cannot hide a quit from it.
    app->installEventFilter(watch);
}
}  // namespace

FadingWindow::FadingWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    FadingWindowWatchQuits();
}

FadingWindow::~FadingWindow() {
    // A modal show waiting for this window returns; it touches nothing of it afterwards.
    if (m_modalLoop) m_modalLoop->quit();
}

bool FadingWindow::IsAppQuitting() {
    return g_fadingWindowQuitSet || g_fadingWindowQuitEvent || QCoreApplication::closingDown();
}

void FadingWindow::SetAppQuitting(bool quitting) { g_fadingWindowQuitSet = quitting; }

void FadingWindow::Show() {
    const bool wasShown = m_shown && isVisible();
    show();
    if (wasShown) raise();
}

void FadingWindow::Hide() { hide(); }

void FadingWindow::setVisible(bool visible) {
    if (!visible) {
        m_shown = false;
        QWidget::setVisible(false);
        if (m_modalLoop) m_modalLoop->quit();
        return;
    }
    if (m_shown) {
        QWidget::setVisible(true);
    } else {
        // Counted as shown first: the fade-in shows the window through this same call, which must
        // then take the plain path.
        m_shown = true;
        m_inFadeIn = true;
        ZuExWinMng::AppearWindow(this);
        m_inFadeIn = false;
    }
    // The opening is told after the fade has begun, once, by the outermost show.
    if (!m_opened && !m_inFadeIn && isVisible()) {
        m_opened = true;
        Event_Open();
    }
}

void FadingWindow::ShowModal() {
    // Modality only takes effect on a hidden window.
    if (isVisible()) QWidget::setVisible(false);
    const Qt::WindowModality old = windowModality();
    setWindowModality(Qt::ApplicationModal);
    QPointer<FadingWindow> guard(this);
    RunModal();
    if (guard && !isVisible()) setWindowModality(old);
}

void FadingWindow::ShowModalWinIn(QWidget* parent) {
    if (!parent) {
        ShowModal();
        return;
    }
    if (isVisible()) QWidget::setVisible(false);
    // A window-modal window blocks only the window it belongs to: make it a child window of the
    // parent's window for the modal show, and give it back to its owner afterwards.
    QPointer<QWidget> oldParent = parentWidget();
    const Qt::WindowFlags flags = windowFlags();
    const Qt::WindowModality old = windowModality();
    setParent(parent->window(), flags | Qt::Window);
    setWindowModality(Qt::WindowModal);
    QPointer<FadingWindow> guard(this);
    RunModal();
    if (!guard || isVisible()) return;
    setParent(oldParent.data(), flags);
    setWindowModality(old);
}

void FadingWindow::RunModal() {
    m_shown = true;
    if (m_modalLoop) {
        // Already waiting in an outer modal show: come to the front only.
        show();
        raise();
        return;
    }
    show();
    if (!isVisible()) return;
    QEventLoop loop;
    m_modalLoop = &loop;
    QPointer<FadingWindow> guard(this);
    loop.exec(QEventLoop::DialogExec);
    if (guard) m_modalLoop = nullptr;
}

void FadingWindow::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    if (m_shown && isVisible() && !IsAppQuitting()) {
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
