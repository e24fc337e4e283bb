#pragma once
// TavraComputerFolderLoader: the visible volumes, the boot volume first, and nothing else,
// whatever item it is given (none included) and whatever its flags say; the flags are kept
// only so that a loader made from this one carries them on.
// Threads and ownership as TavraFolderLoader. Nothing is caught here: whatever reading the
// volumes raises reaches the caller.
#include "model/TavraFolderLoader.h"

class TavraComputerFolderLoader : public TavraFolderLoader {
public:
    // Copies the five flags of `source` (not kept); the defaults without one.
    explicit TavraComputerFolderLoader(const TavraFolderLoader* source = nullptr);

    FolderItemList Load(const FolderItem& ignored) override;
};
