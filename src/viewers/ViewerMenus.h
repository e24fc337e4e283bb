#pragma once
// The dynamic lists of the menu bar, rebuilt in place inside the menus of the menu bar (Menu): the
// open windows in the Window menu, the Favourites submenu, the path submenu (where the current
// folder lies, with its sibling folders) and the Recent Folders submenu. The Window, Favourites
// and Recent menus are rebuilt each time they are about to show (and by the application's
// enabling pass); the path menu by the front folder viewer's menu pass.
//
// Threads: main thread only. Failures: nothing is shown; unusable entries are left out silently;
// exceptions reach the caller.
#include "framework/FolderItem.h"

namespace TavraViewersMng {

// The two fixed items, then "フォルダ" with every folder window and "画像" with every open
// picture whose file exists, each entry after 4 spaces.
void CreateWindowMenu();
// The favourites pickup's existing items, last first, above the two fixed items; only when the
// pickup file's modification time (to the nanosecond) or size differs from the last build.
void CreateFavoriteMenu();
// The path of the item ("パス", the root entry and the enclosing folders) and its sibling
// folders ("同階層のフォルダ"); nothing when built last for the same path; left empty for a null
// or missing item.
void CreateDirMenu(const FolderItem& item);
// The newest existing history entries (at most MaxRecentMenuCount, 15 when unset).
void CreateRecentMenu();
// Logs, then makes every folder window anew.
void RefreshAllViewers();

// Connects the Window, Favourites and Recent menus' aboutToShow to their rebuilds and the path
// menu's to CreateDirMenu for the front viewer's folder (the registry calls it at start-up). Once
// per menu bar; installs the bar when none is.
void InstallMenuRebuilds();

// ---- For tests.
// The most Recent Folders entries; 0 means unset (15 at the next build).
void SetMaxRecentMenuCount(int count);
// Forgets the last builds (path item, favourites file state, recent count).
void ResetMenusForTesting();

}  // namespace TavraViewersMng
