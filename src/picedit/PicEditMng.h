#pragma once
// The editing subsystem's manager: at start-up it fills the Filter submenu ("MPicFilter") with one
// member of the item array "MPicFilterItem" per filter file, and the plug-in submenu
// ("MPicPlugin") with one "MPicPluginItem" per graphics plug-in folder; UpdateMenu builds both
// again; at quit it saves the editing settings store (PicEditPrefCenter).
//
// The items come from the library's "Filter" and "GraphicsPlugin" folders: the user's overlay and
// the shipped library, an overlay item hiding a shipped one of the same name (letter case
// ignored), in name order. A filter file is a file of Mac type "TEXT" (the attribute
// user.tavra.type) or, whatever its type, one whose name ends in ".txt" (case ignored); a plug-in
// is a folder that holds "pluginsetting.ppref".
//
// Threads: main thread only. Failure: logged under "PicEditMng"; the menus keep what was made.
#include <QString>

#include <vector>

#include "commands/PicEditMenuService.h"
#include "framework/FolderItem.h"

namespace PicEditMng {
// Fills both submenus (the application's start-up, after the theme and file-information managers).
void InitPicEditMng();
// Saves the editing settings store (the application's quit, after the renamer, before the pickups).
void SavePicEditMng();
// Removes the members made here (indexes 1 to 255) from both submenus and fills them again.
void UpdateMenu();

// The items of the library folder of that name: overlay and shipped merged as above, by name.
std::vector<FolderItem> LibraryItems(const QString& folderName);
// Whether an item of "Filter" gets a menu member.
bool IsFilterFile(const FolderItem& item);
// Whether an item of "GraphicsPlugin" gets a menu member.
bool IsPluginFolder(const FolderItem& item);
}  // namespace PicEditMng

// The menus' service for the windows and commands below the application (plug-in authoring
// rebuilds the menus through it); the application installs it at start-up. The plug-ins are
// authored above this module (scripting's PluginAuthoringMenus, which wraps this service): here
// the two authoring commands do nothing.
class PicEditMngMenus : public PicEditMenuService {
public:
    void UpdateMenus() override;
    void CreateNewPlugin() override {}
    void OpenPlugInToEdit() override {}
};
