#pragma once
// The windows and services the application's menu commands and life cycle reach that are not
// built yet, one function each, so that the subsystem that brings the real one installs it here.
// Until then each leaves the log row "<name> は未実装です" (sender "App:Menu") and answers as the
// command's caller expects (false: nothing cancelled, nothing chosen). OpenUrl is real: it hands
// the address to the desktop's browser (QDesktopServices); tests replace it.
//
// Threads: main thread only. Tests assign members of Current() and call Reset() afterwards.
#include <QUrl>

#include <cstdint>
#include <functional>

struct AppWindowOpeners {
    std::function<void()> ShowAppPref;         // the preferences window WinAppPref
    std::function<void()> ShowClipboard;       // the clipboard window WinClipboard
    std::function<void()> ShowAbout;           // the about box WinAboutTavra
    std::function<void()> ShowScriptWindow;    // the script test window TavraScriptWindow
    std::function<void()> ShowDebugSandBox;    // the developer hub WinDebugSandBox
    std::function<void()> ShowMemChecker;      // the object-count monitor WinMemChecker
    std::function<void()> OpenPrinterSetup;    // the page setup dialog
    std::function<void()> OpenSlidePrefEditor; // the slide-show settings window
    std::function<void()> CheckVersionNow;     // the version check asked for by the user
    std::function<void()> OpenCommentWindow;   // the comment window
    std::function<void()> CreateNewPlugin;     // a new graphics plug-in, then the plug-in menu
    std::function<void()> OpenPlugInToEdit;    // asks for a plug-in to edit
    // The first-run window: shown with the version number stored by the last run; told when
    // start-up has finished.
    std::function<void(int32_t storedVersion)> ShowFirstRun;
    std::function<void()> FirstRunAppInited;
    // The version check's settings and its timer (start), and their saving.
    std::function<void()> InitVerCheck;
    std::function<void()> SaveVerCheck;
    // The picture windows' answer to a quit: asks every one to close, front to back; true as
    // soon as one stays open (PVTDB::CancelClosePVTDB).
    std::function<bool()> CancelClosePictureWindows;
    // Opens an address in the desktop's web browser; true when it was handed over.
    std::function<bool(const QUrl& url)> OpenUrl;

    // The functions in force.
    static AppWindowOpeners& Current();
    // Every function back to its default.
    static void Reset();
};
