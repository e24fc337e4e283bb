/*
 * Turns the base's VisibleVolumes into a list, in the same order.
 */
#include "model/TavraComputerFolderLoader.h"

TavraComputerFolderLoader::TavraComputerFolderLoader(const TavraFolderLoader* source) { CopyFlagsFrom(source); }

FolderItemList TavraComputerFolderLoader::Load(const FolderItem&) {
    FolderItemList list;
    const std::vector<FolderItem> volumes = VisibleVolumes();
    list.Reserve(int32_t(volumes.size()));
    // Slot 0 stays the empty value: two volumes land at 1 and 2.
    for (const FolderItem& volume : volumes) list.Append(volume);
    return list;
}
