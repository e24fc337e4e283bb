/*
 * Extends the base listing by inserting volumes ahead of it.
 */
#include "model/TavraDesktopFolderLoader.h"

TavraDesktopFolderLoader::TavraDesktopFolderLoader(const TavraFolderLoader* source) { CopyFlagsFrom(source); }

FolderItemList TavraDesktopFolderLoader::Load(const FolderItem& desktop) {
    FolderItemList list = TavraFolderLoader::Load(desktop);
    const std::vector<FolderItem> volumes = VisibleVolumes();
    // Backwards, since each insert at 1 pushes the earlier ones on: B, then A, gives A, B.
    for (auto v = volumes.rbegin(); v != volumes.rend(); ++v) list.Insert(1, *v);
    return list;
}
