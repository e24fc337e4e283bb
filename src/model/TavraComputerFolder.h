#pragma once
// TavraComputerFolder: the visible volumes as one folder, shown as "コンピュータ" with the
// program's computer icon. Its item is the root "/" (the boot volume, FolderItem::Volume(0));
// its loader lists the visible volumes whatever the item and the flags. Nothing can be moved
// into it. A change re-lists it whole (new items), and so does a change of the mounted volumes,
// which on Linux leaves the root's modification time alone.
//
// Ownership, threads and failures as TavraFolder. Archived as the root's path, like any folder.
#include "framework/Runtime.h"
#include <QString>

#include <memory>
#include <vector>

#include "model/TavraFolder.h"

class TavraComputerFolder;
using TavraComputerFolderPtr = std::shared_ptr<TavraComputerFolder>;

class TavraComputerFolder : public TavraFolder, public RuntimeCounted<TavraComputerFolder> {
public:
    // With the default flags.
    TavraComputerFolder();
    // The flags of `loader` copied into a computer loader (defaults for a null one); the given
    // loader itself is not kept.
    explicit TavraComputerFolder(const TavraFolderLoaderPtr& loader);

    static TavraComputerFolderPtr New(const TavraFolderLoaderPtr& loader = nullptr) {
        return std::make_shared<TavraComputerFolder>(loader);
    }

    QString ClassName() const override { return QStringLiteral("TavraComputerFolder"); }

    // The project picture TavraFilePicComputer; the root folder's own icon while that picture
    // cannot be had.
    PicturePtr Icon() override;
    // Always "コンピュータ".
    QString DisplayName() override;
    // The folder's own change test, and also true (after a fresh listing) when the visible
    // volumes differ from the listed ones. An unlisted folder is not listed by this.
    bool Update() override;
    // Moves nothing and answers 3.
    int32_t MoveFInto(const std::vector<FolderItem>& items) override;

protected:
    // Lists the volumes anew, replacing whatever the merge kept.
    void OnFolderChanged() override;
};
