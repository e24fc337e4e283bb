#include "model/TavraComputerFolder.h"

#include "model/ProjectPictures.h"
#include "model/TavraComputerFolderLoader.h"

TavraComputerFolder::TavraComputerFolder() : TavraComputerFolder(TavraFolderLoader::CreateDefault()) {}

// The boot volume is the root, whose own listing the loader replaces by the visible volumes.
TavraComputerFolder::TavraComputerFolder(const TavraFolderLoaderPtr& loader)
    : TavraFolder(FolderItem::Volume(0), std::make_shared<TavraComputerFolderLoader>(loader.get())) {}

PicturePtr TavraComputerFolder::Icon() {
    if (PicturePtr picture = ProjectPictures::TavraFilePicComputer()) return picture;
    return TavraFolder::Icon();
}

QString TavraComputerFolder::DisplayName() { return QStringLiteral("コンピュータ"); }

bool TavraComputerFolder::Update() {
    if (TavraFolder::Update()) return true;
    bool listed = false;
    std::vector<TavraFilePtr> shown;
    {
        std::lock_guard lock(ContentsMutex);
        listed = IsItemLoaded;
        shown.assign(Contents.begin(), Contents.end());
    }
    if (!listed) return false;
    // Mounting or unmounting leaves the root's modification time alone on Linux, so the volumes
    // themselves are compared with the listed ones.
    const TavraFolderLoaderPtr loader = GetLoader();
    const FolderItemList volumes = loader ? loader->Load(FolderItem()) : FolderItemList();
    bool same = volumes.UBound() == int32_t(shown.size());
    for (int32_t i = 1; same && i <= volumes.UBound(); ++i)
        same = shown[size_t(i - 1)] && volumes[i] == shown[size_t(i - 1)]->TrueFolderItem();
    if (same) return false;
    OnFolderChanged();
    return true;
}

int32_t TavraComputerFolder::MoveFInto(const std::vector<FolderItem>&) { return 3; }

void TavraComputerFolder::OnFolderChanged() {
    {
        std::lock_guard lock(ContentsMutex);
        IsItemLoaded = false;
    }
    LoadContents();
}
