#pragma once
// TavraDesktopFolderLoader: the Desktop's listing with the visible volumes in front of it, the
// boot volume first. The volumes stand there whatever the filters say (IsRidFolder does not
// remove them, IsRidInvisible off does not add hidden ones); the Desktop's own entries follow
// under all five filters, recursive mode and failure logging of TavraFolderLoader.
// Threads and ownership as TavraFolderLoader. Reading the volumes raises nothing of its own;
// whatever is raised there reaches the caller.
#include "model/TavraFolderLoader.h"

class TavraDesktopFolderLoader : public TavraFolderLoader {
public:
    // Copies the five flags of `source` (not kept); the defaults without one.
    explicit TavraDesktopFolderLoader(const TavraFolderLoader* source = nullptr);

    FolderItemList Load(const FolderItem& desktop) override;
};
