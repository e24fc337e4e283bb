#pragma once
// Fades one window's opacity linearly from a start alpha to a finish alpha over a duration,
// stepping every 30 ms on a repeating timer, and optionally closes the window at the end.
//
// Made only through Create, which hands out a shared pointer. A running animator registers
// itself with ZuExWinMng, whose reference keeps it alive; when it ends (time up, Finish, Cancel,
// a failure, or its window gone) it stops, deregisters and drops the window. The ramp is worked
// out from the clock at every step, so late or skipped ticks never stretch it. Main thread only.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class WindowTransparentAnimater : public QObject, public std::enable_shared_from_this<WindowTransparentAnimater> {
    Q_OBJECT
public:
    // With a null window the animator is inert (timer off, not registered). Otherwise it starts
    // at once: registered, first step made. Never raises.
    static std::shared_ptr<WindowTransparentAnimater> Create(QWidget* window, float startAlpha, float finishAlpha,
                                                             double durationSeconds, bool shouldCloseWindow = false);
    ~WindowTransparentAnimater() override;

    // One step of the fade (the timer's action; public so that tests can step by hand).
    void Step();
    // Jumps to the finish alpha at once, closes the window when asked to, and ends the animator.
    // A window may call it right after Create to take a value without a ramp.
    void Finish();
    // Restores the start alpha (not the current one) and ends the animator; never closes.
    void Cancel();
    bool IsRunning() const { return m_timer.isActive(); }
    bool HasEnded() const { return m_ended; }

    // Clock::Current() readings in microseconds.
    double StartMS = 0;
    double FinishMS = 0;
    float StartAlpher = 0;
    float FinishAlpher = 0;
    QPointer<QWidget> TargetWindow;
    bool ShouldCloseWindow = false;

private:
    WindowTransparentAnimater();
    void Begin(QWidget* window, float startAlpha, float finishAlpha, double durationSeconds, bool shouldCloseWindow);
    void End();
    void OnTimer();

    QTimer m_timer;
    // Set while the timer's own signal runs: a last reference dropped then defers the deletion.
    bool m_inTimerEvent = false;
    // Once ended (or made inert) the animator does nothing more.
    bool m_ended = false;
};
