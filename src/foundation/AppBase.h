#pragma once
// What the modules below the application shell need of the application object (they cannot
// reach the shell's App class). The shell registers its App at start-up; until then, and in the
// lower modules' tests, a plain object answers the version, sleeps and quits and does nothing
// for the rest. Tests install a fake to see quits.
#include <cstdint>

class FolderItem;

class AppBase {
public:
    virtual ~AppBase() = default;
    // major × 100 + minor × 10 + patch of the running program.
    virtual int32_t VersionNum() const;
    virtual void SleepCurrentThread(int32_t milliseconds);
    // Ends the event loop with the exit code (exits the process when no loop runs).
    virtual void Quit(int32_t exitCode);
    // Rebuilds every open folder window so that its controls read the current styles again
    // (the application object does it; without one nothing happens).
    virtual void RefreshAll() {}
    // Opens the item as the application opens documents: a folder or pickup in a new folder
    // window, a picture in a picture window, anything else with another application (the
    // application object does it; without one nothing happens).
    virtual void OpenDocument(const FolderItem& item) { (void)item; }
};

// The application object in force (never null).
AppBase* App();
// Registers the application object (nullptr restores the stand-in). The caller keeps it alive.
void SetApp(AppBase* app);
