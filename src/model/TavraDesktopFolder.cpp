#include "model/TavraDesktopFolder.h"

#include "framework/Volumes.h"
#include "model/TavraDesktopFolderLoader.h"
#include "model/TavraTrashFolder.h"

TavraDesktopFolder::TavraDesktopFolder() : TavraDesktopFolder(TavraFolderLoader::CreateDefault()) {}

TavraDesktopFolder::TavraDesktopFolder(const TavraFolderLoaderPtr& loader)
    : TavraFolder(SpecialFolder::Desktop(), std::make_shared<TavraDesktopFolderLoader>(loader.get())) {}

QString TavraDesktopFolder::DisplayName() { return QStringLiteral("デスクトップ"); }

bool TavraDesktopFolder::IsChild(TavraFile& file) {
    if (TavraFolder::IsChild(file)) return true;
    if (!file.Exists()) return false;
    if (dynamic_cast<TavraTrashFolder*>(&file)) return true;
    // The loader puts the volumes in front; a mount point has a parent folder here, so a volume
    // is told by being the root of a mounted volume.
    const FolderItem item = file.GetFolderItem();
    if (item.IsNull()) return false;
    if (item.Parent().IsNull()) return true;
    for (const VolumeInfo& volume : Volumes::List())
        if (volume.visible && volume.root == item) return true;
    return false;
}
