#pragma once
// The menus of the editing steps that come from files: the Filter menu's members (the user's
// filter files) and the plug-in menu's members (the graphics plug-in folders), and the authoring
// of plug-ins.
//
// Default: the menus keep no member (the templates stay hidden) and the authoring windows are
// not built (logged).
// Threads: main thread only.
#include "commands/Service.h"

class PicEditMenuService : public Service<PicEditMenuService> {
public:
    // Builds the Filter and plug-in menus' members again from their folders.
    virtual void UpdateMenus();
    // A new graphics plug-in, then the plug-in menu again.
    virtual void CreateNewPlugin();
    // Asks for a plug-in to edit.
    virtual void OpenPlugInToEdit();
};
