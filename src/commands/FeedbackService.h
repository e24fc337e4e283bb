#pragma once
// About, feedback and the version check: the about box, the first-run window, the comment
// window, and the version check with its settings and timer.
//
// The application installs feedback's FeedbackServices.
// Threads: main thread only.
#include <cstdint>

#include "commands/Service.h"

class FeedbackService : public Service<FeedbackService> {
public:
    virtual void ShowAbout() = 0;
    // The first-run window, given the version number the last run stored.
    virtual void ShowFirstRun(int32_t storedVersion) = 0;
    // Asked at start-up when the first-run window is likely to show: its pictures are read ahead.
    virtual void PrepareFirstRun() = 0;
    // Told once start-up has finished after the first-run window was shown.
    virtual void FirstRunAppInited() = 0;
    // Between these two, a first-run window asked for (and start-up's end told to it) waits: start-up
    // holds it so that the windows it opens paint their first frames first. The release shows it,
    // in the state it was told; without a hold, the window shows when asked.
    virtual void HoldFirstRun() = 0;
    virtual void ReleaseFirstRun() = 0;
    // The comment window (a comment to the maker).
    virtual void OpenCommentWindow() = 0;
    // The version check asked for by the user.
    virtual void CheckVersionNow() = 0;
    // The version check's settings and its timer (start-up), and their saving (quit).
    virtual void InitVerCheck() = 0;
    virtual void SaveVerCheck() = 0;
};
