#pragma once
// The menus of the editing steps that come from files: the Filter menu's members (the user's
// filter files) and the plug-in menu's members (the graphics plug-in folders), and the authoring
// of plug-ins.
//
// The application installs picedit's PicEditMngMenus (the rebuilding), wrapped by scripting's
// PluginAuthoringMenus (the authoring).
// Threads: main thread only.
#include "commands/Service.h"

class PicEditMenuService : public Service<PicEditMenuService> {
public:
    // Builds the Filter and plug-in menus' members again from their folders.
    virtual void UpdateMenus() = 0;
    // A new graphics plug-in, then the plug-in menu again.
    virtual void CreateNewPlugin() = 0;
    // Asks for a plug-in to edit.
    virtual void OpenPlugInToEdit() = 0;
};
