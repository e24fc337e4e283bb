#pragma once
// FileInfoViewerMng: owns the single file information window (WinInfoViewer): whether the user
// wants it ("FInfoViewer:Visible", "True" or "False"), the file it describes, the window itself
// and its stored frame ("FInfoViewer:Prefs": left/top/height/width). The folder windows, the
// picture windows, the viewer commands and the menu reach the window only through here (commands'
// FileInfoService, filled by FileInfoServices).
//
// A close of the window by the window manager counts as FInfoViewer_SetVisible(false): the window
// does not come back at the next target, and the menu's check mark follows.
// Threads: main thread only.
#include <QPointer>
#include <QString>

#include <memory>

class TavraFile;
class WinInfoViewer;

namespace FileInfoViewerMng {

// Start-up: makes the hidden window when "FInfoViewer:Visible" holds "True".
void InitFInfoViewer();
// The user wants the window, or not; stored under "FInfoViewer:Visible".
void FInfoViewer_SetVisible(bool visible);
bool FInfoViewer_GetVisible();
// The file to describe (null allowed): shown while the window is wanted, else only kept.
void FInfoViewer_SetTarget(const std::shared_ptr<TavraFile>& file);
std::shared_ptr<TavraFile> FInfoViewer_GetTarget();
// The open window reads its file's information again (after a label change); nothing without one.
void FInfoViewer_Refresh();
// Makes the window when none is open.
void FInfoViewer_OpenNewViewer();
// Closes the open window (and the wish for it); nothing when none is open.
void FinfoViewer_CloseViewer();
// No window, or one that has closed.
bool IsViewerClosed();
// Stores the window's frame text.
void FInfoViewer_SavePrefs(const QString& frame);
// The window, null when none (tests, screenshots).
WinInfoViewer* Viewer();
// Drops the target and the window (finalisation; tests).
void ReleaseFInfoViewer();

}  // namespace FileInfoViewerMng
