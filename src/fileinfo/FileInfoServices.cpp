/*
 * Forwards the calls of the two service interfaces to the functions of FileInfoViewerMng and
 * TavraQuickLookMng. The classes add no state of their own, so separate instances act on the same
 * window or preview; a change in behaviour belongs in those modules, not here.
 */
#include "fileinfo/FileInfoServices.h"

#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/TavraQuickLookMng.h"

void FileInfoViewerServices::SetVisible(bool visible) { FileInfoViewerMng::FInfoViewer_SetVisible(visible); }
bool FileInfoViewerServices::IsVisible() const { return FileInfoViewerMng::FInfoViewer_GetVisible(); }
TavraFilePtr FileInfoViewerServices::Target() const { return FileInfoViewerMng::FInfoViewer_GetTarget(); }
void FileInfoViewerServices::SetTarget(const TavraFilePtr& target) { FileInfoViewerMng::FInfoViewer_SetTarget(target); }
void FileInfoViewerServices::Refresh() { FileInfoViewerMng::FInfoViewer_Refresh(); }

bool QuickLookServices::IsShown() const { return TavraQuickLookMng::IsShown(); }
void QuickLookServices::Show(const FolderItem& item) { TavraQuickLookMng::Show(item); }
void QuickLookServices::Hide() { TavraQuickLookMng::Hide(); }
FolderItem QuickLookServices::ShownItem() const { return TavraQuickLookMng::ShownItem(); }
