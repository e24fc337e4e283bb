#pragma once
// The menu bar's named items as the viewers reach them until the application shell owns the
// menu bar. The last picture edit step ("MPicLastAction"'s tag): the batch edit stores a copy of
// its step here, and the command that repeats the last edit takes it from here.
//
// Named items: one shared QAction per item name ("FileOpen", "ViewSortSmall", "WindowMenu"...),
// found without regard to letter case; an item that heads a submenu ("WindowMenu", "ViewFavorite",
// "ViewPlace", "ViewRecentFolder", "FileLabel", "FileExport", "ViewSort", "MPicFilter",
// "MPicPlugin", "MOptionOpenWith") carries its QMenu. The item arrays "FileExchangeTo",
// "FileLabelItem" and "MPicFilterItem" are reached by index. The registry is made on first use
// with the start contents the menu bar gives: the Window menu "全てを前面に移動", "全画面表示" and a
// separator; the Favourites submenu a separator and "お気に入りを開く"; the path submenu one file
// item placeholder; the Recent Folders submenu nothing. Ownership: the registry owns the menus;
// callers never delete what they find here (items they add to a menu belong to that menu).
//
// Threads: main thread only.
#include <QString>

#include <memory>

class QAction;
class QMenu;
class Task;

namespace MenuItemRegistry {

// The step of the last edit, or null.
std::shared_ptr<Task> LastActionTag();
void SetLastActionTag(std::shared_ptr<Task> step);

// The item of that name (letter case ignored); null for a name the menu bar lacks.
QAction* Item(const QString& name);
// The submenu of the named item; null when the item has none.
QMenu* Menu(const QString& name);
// The index-th item (from 0) of the named array; null outside the array.
QAction* ItemAt(const QString& arrayName, int index);
// The number of items of the named array.
int ArrayCount(const QString& arrayName);
// Appends a saved custom filter ("MPicFilterItem") above the two fixed items of the "MPicFilter"
// submenu; answers the new item.
QAction* AddFilterItem(const QString& caption);
// Appends an item to the "MPicPlugin" submenu; answers it.
QAction* AddPluginItem(const QString& caption);

// Whether the menu bar enables the item by itself ("ViewToolbar", "ViewSortSmall",
// "ViewSortBig").
bool IsAutoEnabled(const QAction* item);
// The framework's enabling pass before a window brings its menus up to date: every item the menu
// bar does not enable by itself becomes disabled.
void BeginEnablingPass();

// Drops every menu and item and makes them again on the next call (tests).
void ResetForTesting();

}  // namespace MenuItemRegistry
