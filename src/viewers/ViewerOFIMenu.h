#pragma once
// The menu pass of one folder viewer: brings the menu bar's named items (MenuAccessors) into
// line with the viewer's selection and folder, retitles the two bar toggles, puts the sort
// direction's check mark on "昇順" when neither or both carry it, refills the open-with submenu
// and rebuilds the path menu for an existing folder.
//
// Threads: main thread only (large selections are scanned by short-lived helper threads that
// only read the items and their files). Failure: an exception stops the pass (items already set
// keep their state) and is logged as "ViewerOFI" / "SetMenuEnable"; nothing leaves the call.
#include <QAction>

#include <functional>
#include <vector>

#include "framework/FolderItem.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace ViewerOptionalFuncsInterface {

// A null viewer does nothing (no log either).
void ViewerOFI_SetMenu(const ViewerPtr& viewer);

// Fills the open-with submenu of the item for the files (the applications that open the first
// one); with clear, empties it first.
using OpenWithMenuFiller = std::function<void(QAction* item, const std::vector<FolderItem>& files, bool clear)>;
// Replaces the filler (tests; an empty one restores the default); answers the previous one.
OpenWithMenuFiller SetOpenWithMenuFiller(OpenWithMenuFiller filler);

}  // namespace ViewerOptionalFuncsInterface
