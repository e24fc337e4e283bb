#include "foundation/WindowTransparentAnimater.h"

#include <algorithm>

#include "foundation/ZuExWinMng.h"
#include "framework/Clock.h"

namespace {
constexpr int kStepMilliseconds = 30;
}

std::shared_ptr<WindowTransparentAnimater> WindowTransparentAnimater::Create(QWidget* window, float startAlpha,
                                                                           float finishAlpha, double durationSeconds,
                                                                           bool shouldCloseWindow) {
    // The last reference may go inside the timer's own signal (the registry lets go when the
    // fade ends); the timer must not be deleted under its own feet then.
    std::shared_ptr<WindowTransparentAnimater> animator(new WindowTransparentAnimater(), [](WindowTransparentAnimater* a) {
        a->m_timer.stop();
        if (a->m_inTimerEvent) {
            a->deleteLater();
        } else {
            delete a;
        }
    });
    animator->Begin(window, startAlpha, finishAlpha, durationSeconds, shouldCloseWindow);
    return animator;
}

WindowTransparentAnimater::WindowTransparentAnimater() {
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &WindowTransparentAnimater::OnTimer);
}

WindowTransparentAnimater::~WindowTransparentAnimater() = default;

void WindowTransparentAnimater::Begin(QWidget* window, float startAlpha, float finishAlpha, double durationSeconds,
                                      bool shouldCloseWindow) {
    if (!window) {
        m_timer.stop();
        m_ended = true;
        return;
    }
    try {
        TargetWindow = window;
        StartAlpher = startAlpha;
        FinishAlpher = finishAlpha;
        ShouldCloseWindow = shouldCloseWindow;
        StartMS = Microseconds();
        FinishMS = StartMS + durationSeconds * 1'000'000.0;
        m_timer.setInterval(kStepMilliseconds);
        m_timer.start();
        ZuExWinMng::On_WindowTransparentAnimator_Open(shared_from_this(), window);
        Step();
    } catch (...) {
        End();
    }
}

void WindowTransparentAnimater::OnTimer() {
    m_inTimerEvent = true;
    if (const auto self = weak_from_this().lock()) Step();
    m_inTimerEvent = false;
}

void WindowTransparentAnimater::Step() {
    if (m_ended) return;
    // Ending deregisters, which may drop the last other reference.
    const auto self = shared_from_this();
    try {
        QWidget* window = TargetWindow.data();
        if (!window) {
            // The window was destroyed under the fade.
            Cancel();
            return;
        }
        const double now = Microseconds();
        // A duration of zero or less finishes at once instead of dividing by zero.
        if (now > FinishMS || !(FinishMS > StartMS)) {
            Finish();
            return;
        }
        const double f = std::max(0.0, (now - StartMS) / (FinishMS - StartMS));
        ZuExWinMng::SetWindowAlpha(window, float(StartAlpher * (1.0 - f) + FinishAlpher * f));
    } catch (...) {
        Cancel();
    }
}

void WindowTransparentAnimater::Finish() {
    if (m_ended) return;
    const auto self = shared_from_this();
    try {
        QWidget* window = TargetWindow.data();
        ZuExWinMng::SetWindowAlpha(window, FinishAlpher);
        m_timer.stop();
        // Closing runs the window's own close handling, which may start another fade on it; this
        // animator deregisters only itself afterwards.
        if (ShouldCloseWindow && window) window->close();
    } catch (...) {
        // Ending matters more than the finish alpha or the close.
    }
    End();
}

void WindowTransparentAnimater::Cancel() {
    if (m_ended) return;
    const auto self = shared_from_this();
    try {
        ZuExWinMng::SetWindowAlpha(TargetWindow.data(), StartAlpher);
    } catch (...) {
        // Ending matters more than the restored alpha.
    }
    End();
}

void WindowTransparentAnimater::End() {
    if (m_ended) return;
    m_ended = true;
    m_timer.stop();
    const auto self = shared_from_this();
    QWidget* window = TargetWindow.data();
    try {
        ZuExWinMng::On_WindowTransparentAnimator_Close(self, window);
    } catch (...) {
        // The registry only logs; nothing to undo here.
    }
    TargetWindow = nullptr;
}
