#pragma once
// What the foundation needs of the application object. The application shell registers its own
// object at start-up; until then a plain stand-in answers. Tests install a fake to see quits.
#include <cstdint>

#include "framework/FolderItem.h"

class AppBase {
public:
    virtual ~AppBase() = default;
    // major × 100 + minor × 10 + patch of the running program.
    virtual int32_t VersionNum() const;
    virtual void SleepCurrentThread(int32_t milliseconds);
    // Ends the event loop with the exit code (exits the process when no loop runs).
    virtual void Quit(int32_t exitCode);
    // Rebuilds every open folder window so that its controls read the current styles again.
    // Until folder windows exist it only logs "アプリケーションを強制的に再描画します" (sender
    // "TavraApp").
    virtual void RefreshAll();
    // Opens the item as the application opens documents (a folder or pickup in a new folder
    // window, a picture in a picture window, anything else with another application). Until the
    // shell hands items to the viewers it only logs "OpenDocument:" and the path (sender
    // "TavraApp").
    virtual void OpenDocument(const FolderItem& item);
};

// The application object in force (never null).
AppBase* App();
// Registers the application object (nullptr restores the stand-in). The caller keeps it alive.
void SetApp(AppBase* app);
