#pragma once
// Opening a file-system item chosen in a menu entry (FileMenuItem): a folder or pickup in the
// front folder window when it takes it, anything else by its kind (a new folder window, the
// picture windows, the settings viewer, the open-with prompt). Installed by the application from
// the viewer registry (viewers' ViewerItemOpening).
//
// Threads: main thread only.
#include "commands/Service.h"
#include "framework/FolderItem.h"

class ItemOpeningService : public Service<ItemOpeningService> {
public:
    virtual void OpenFromMenu(const FolderItem& item) = 0;
};
