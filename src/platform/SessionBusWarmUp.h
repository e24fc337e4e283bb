#pragma once
// The session bus, connected on a thread of its own while the program starts. The platform's
// accessibility bridge connects to it at the first text a widget is given, on the main thread,
// and the first window would wait there for the bus's answer (or, where there is no bus, for the
// search for one). Qt keeps one session connection for the whole process: the bridge, and the
// program's own calls (the file manager, the desktop search), find it made.
// Start on the main thread once the Qt application exists; Wait before it ends.
#include <QString>

namespace SessionBusWarmUp {

// Whether the platform plug-in named makes the accessibility bridge (X11 and Wayland do;
// offscreen and minimal do not, and nothing is connected ahead for them).
bool BridgedPlatform(const QString& platformName);

// Starts the connection when the application's platform is bridged; once, later calls do nothing.
void Start();
// Until the connection has been made or has failed (at once if it never started).
void Wait();

}  // namespace SessionBusWarmUp
