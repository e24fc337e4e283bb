#pragma once
// A top-level window that fades in when it is first shown and fades out before it closes.
// A close request first asks Event_CancelClose (true keeps the window open). While the window is
// shown and the application is not shutting down, the request starts a one-second fade to
// transparent that closes the window at its end, and the window stays open meanwhile; otherwise
// it closes at once. IsClosed is set when the window really closes, before Event_Close runs, and
// is never cleared. Fades run through ZuExWinMng. Main thread only.
#include <QWidget>

class QCloseEvent;

class FadingWindow : public QWidget {
    Q_OBJECT
public:
    explicit FadingWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~FadingWindow() override;

    // The first call fades the window in from transparent over one second; later calls show it
    // plainly.
    virtual void Show();
    bool HasClosed() const { return IsClosed; }
    // True while the window counts as shown (from Show until a close request starts the fade-out).
    bool IsShownForFade() const { return m_shown; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Subclass hooks: answer true to keep the window open; told once the window has closed.
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_Close() {}

    bool IsClosed = false;

private:
    bool m_everShown = false;
    bool m_shown = false;
};
