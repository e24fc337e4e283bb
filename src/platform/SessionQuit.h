#pragma once
// The end of the desktop session quits the program the normal way (as Ctrl+Q does): the session
// manager's commit request (logout, shutdown) and SIGTERM (what the session sends programs that
// do not speak its protocol) both run the program's quit request on the main thread. Only the
// first SIGTERM is caught: a second one ends the program the system's way.
//
// The quit request answers true when quitting goes on (settings saved, the event loop asked to
// end) and false when the user kept a window open. It is told whether it may ask the user
// anything: the session manager may refuse interaction, and a signal never allows it. When the
// user cancels and the session manager allows it, the logout is cancelled too.
// Main thread.
#include <functional>

class QGuiApplication;

namespace SessionQuit {

using QuitRequest = std::function<bool(bool mayInteract)>;

// Connects SIGTERM and, when `app` is given, the application's commit request to the request
// (pass nullptr where the application object answers the commit request itself). Called once;
// Uninstall puts the signal's previous handling back (tests).
void Install(QGuiApplication* app, QuitRequest request);
void Uninstall();

enum class SessionAnswer { Release, CancelLogout };
// What the session manager is told after the quit request answered.
SessionAnswer AnswerFor(bool quitGoesOn, bool mayInteract);

}  // namespace SessionQuit
