#pragma once
// Stand-in for the floating file information window until its subsystem is built: there is no
// window; the choice is stored as the real one stores it ("True" or "False" under
// "FInfoViewer:Visible" in the application preferences).
//
// Threads: main thread.
namespace FileInfoViewerMng {
void FInfoViewer_SetVisible(bool visible);
}  // namespace FileInfoViewerMng
