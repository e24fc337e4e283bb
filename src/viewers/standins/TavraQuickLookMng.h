#pragma once
// Stand-in for the Quick Look preview until the program's own preview window exists: a shown
// flag and the file it shows, each change logged under "TavraQuickLookMng".
//
// Threads: main thread only.
#include "framework/FolderItem.h"

namespace TavraQuickLookMng {
// True while a preview shows.
bool IsShown();
// Shows the preview of an existing file, ending a shown one first; nothing for a null or missing
// file.
void Show(const FolderItem& item);
// Ends a shown preview.
void Hide();
// The file shown; null when none.
FolderItem ShownItem();
}  // namespace TavraQuickLookMng
