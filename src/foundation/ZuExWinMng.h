#pragma once
// Window fading: fades windows in and out by animating their window-wide opacity, and keeps every
// running fade alive while it runs. Each WindowTransparentAnimater registers itself here when it
// starts and deregisters when it ends; the registry (one entry per window) holds the reference
// that keeps a fade going after its maker has let go. Failures are logged under "ZuExWindow".
// Main thread only.
#include <memory>

class QWidget;
class WindowTransparentAnimater;

namespace ZuExWinMng {
// Shows the window at opacity 0 and fades it in over one second. Nothing for null.
void AppearWindow(QWidget* window);
// Fades the window out over one second and closes it at the end. Nothing for null.
void DisappearWindow(QWidget* window);
// Sets the window's opacity (0 transparent to 1 opaque) at once. Nothing for null.
void SetWindowAlpha(QWidget* window, float alpha);

// Registers the animator under its window, replacing the window's previous one. Null is ignored.
void On_WindowTransparentAnimator_Open(const std::shared_ptr<WindowTransparentAnimater>& animator, QWidget* window);
// Deregisters the window when its entry holds this animator; an animator that was replaced by a
// newer one leaves the newer one registered. Logs a call made before any registration, and one
// for a window without an entry.
void On_WindowTransparentAnimator_Close(const std::shared_ptr<WindowTransparentAnimater>& animator, QWidget* window);

// The animator registered for the window, or null.
std::shared_ptr<WindowTransparentAnimater> RegisteredAnimator(QWidget* window);
// The number of registered windows (0 also before the first registration).
int RegisteredCount();
// The module finaliser: drops every entry (their fades stop) and returns the module to its
// starting state, as before the first registration. Runs by itself when the application ends.
void Finalize();
}  // namespace ZuExWinMng
