#pragma once
// A top-level window that fades in whenever it is shown from the hidden state and fades out
// before it closes.
//
// Showing: Show() and Qt's show() are the same operation. From the hidden state the window is
// shown at opacity 0 and fades in over one second; on a window already shown it only comes to the
// front. Hide() (and hide()) hides at once and leaves the opacity alone, so the next Show fades in
// again. ShowModal and ShowModalWinIn show without a fade and return when the window has been
// hidden or closed.
//
// Closing: a close request first asks Event_CancelClose (true keeps the window open). While the
// window is shown and the application is not quitting, the request starts a one-second fade to
// transparent that closes the window at its end, and the window stays open meanwhile; otherwise
// it closes at once. IsClosed is set when the window really closes, before Event_Close runs, and
// is never cleared.
//
// Quitting: IsAppQuitting() is the program-wide flag the close reads. The application shell sets
// it before it closes the windows for a quit (SetAppQuitting); a quit request that reaches the
// application object (QEvent::Quit, which closes every window first) raises it by itself until
// the event has been handled, and so does the application's aboutToQuit.
//
// Event_Open runs once, when the window is shown for the first time (after its fade has begun).
// Fades run through ZuExWinMng. Main thread only.
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

class QCloseEvent;

class FadingWindow : public QWidget {
    Q_OBJECT
public:
    explicit FadingWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~FadingWindow() override;

    // Fades the window in when it is not counted as shown, else shows it plainly and raises it.
    virtual void Show();
    // Hides the window at once; it no longer counts as shown. The opacity stays as it is.
    virtual void Hide();
    // Shows the window application-modal without a fade and returns once it is hidden or closed.
    virtual void ShowModal();
    // Shows the window modal to parent's window (a sheet) without a fade and returns once it is
    // hidden or closed. Without a parent it is ShowModal.
    virtual void ShowModalWinIn(QWidget* parent);

    bool HasClosed() const { return IsClosed; }
    bool HasOpened() const { return m_opened; }
    // True while the window counts as shown (from a show until Hide or a close request that
    // starts the fade-out).
    bool IsShownForFade() const { return m_shown; }
    // True while a modal show waits for the window.
    bool IsInModalShow() const { return m_modalLoop != nullptr; }

    // The program-wide quitting flag (see above).
    static bool IsAppQuitting();
    static void SetAppQuitting(bool quitting);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Subclass hooks: told once when the window first shows; answer true to keep the window
    // open; told once the window has closed.
    virtual void Event_Open() {}
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_Close() {}

    bool IsClosed = false;

private:
    void RunModal();

    bool m_shown = false;
    bool m_opened = false;
    bool m_inFadeIn = false;
    QPointer<QEventLoop> m_modalLoop;
};
