#pragma once
// What the viewer registry serves to the modules below it: the opening of an item chosen in a
// menu entry (ItemOpeningService: a folder or pickup in the front folder viewer when that viewer
// takes it, in a window of its own when the viewer opened one, anything else through
// TavraViewersMng::OpenFolderItem). The application installs it at start-up.
//
// Threads: main thread only.
#include "commands/ItemOpeningService.h"

class ViewerItemOpening : public ItemOpeningService {
public:
    void OpenFromMenu(const FolderItem& item) override;
};
