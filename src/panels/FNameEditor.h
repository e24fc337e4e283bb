#pragma once
// The door to the rename sheet (WinFileNameEdit): decides whether an item may be renamed at all
// and opens the sheet on the window. Refusals are silent, as the sheet is also reached from a
// delayed click that the user may not remember making.
// Threads: main thread only.
#include <QString>

#include "model/TavraFile.h"

class QWidget;

namespace FNameEditor {

// Opens the rename sheet for the item over the parent window, or does nothing: without a parent
// or an item, for a missing, invisible (dot-named) or locked item, and for an item whose display
// name is not its name or the start of it. The header replaces the standard "…の新しい名前："
// when not empty. The rename happens later, when the user confirms.
void OpenEditor(QWidget* parent, const TavraFilePtr& file, const QString& header);

// Whether OpenEditor would open the sheet for the item.
bool CanEdit(const TavraFilePtr& file);

// Makes OpenEditor the viewers' rename sheet (RenameSheet, which ViewerOFI_EditName opens).
// Called once at start-up.
void Install();

}  // namespace FNameEditor
