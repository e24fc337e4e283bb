#pragma once
// Stand-in for the floating file information window until its subsystem is built: there is no
// window; the choice is stored as the real one stores it ("True" or "False" under
// "FInfoViewer:Visible" in the application preferences), and the target is kept so that the
// folder window can hand it the file it shows.
//
// Threads: main thread.
#include "model/TavraFile.h"

namespace FileInfoViewerMng {
void FInfoViewer_SetVisible(bool visible);
// Whether the window is meant to be visible (the stored choice; false when unset).
bool FInfoViewer_GetVisible();
// The file the information window describes; null at start.
TavraFilePtr FInfoViewer_GetTarget();
// Keeps the target (null allowed) and logs the change under "FInfoV".
void FInfoViewer_SetTarget(const TavraFilePtr& target);
}  // namespace FileInfoViewerMng
