#pragma once
// TavraTrashFolder: the trash as one folder, shown as "ゴミ箱". Its own item is the user's
// freedesktop trash (the "files" folder of $XDG_DATA_HOME/Trash, SpecialFolder::Trash); the
// ".Trash-<uid>/files" folders of the other mounted volumes are joined behind it (never made
// here). The joined view, positions 1..Count: the own items in their order, then each joined
// folder's items in the order the folders were joined. Count, GetContentsAtNum, selection, focus,
// picture release, RemoveItem, GetItemNum and the child test all work on that view.
// Moving files in sends each to the trash of its own volume, with its ".trashinfo" record.
//
// Ownership: shared (TavraTrashFolderPtr); owns the joined folders.
// Threads: as TavraFolder; the joined folders' list is guarded by its own mutex, never held
// while a folder is asked anything. Failures: see each operation; nothing here raises.
#include "framework/Runtime.h"
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

#include "model/TavraFolder.h"

class TavraTrashFolder;
using TavraTrashFolderPtr = std::shared_ptr<TavraTrashFolder>;

class TavraTrashFolder : public TavraFolder, public RuntimeCounted<TavraTrashFolder> {
public:
    // The user's trash, with the trash folders of the other mounted volumes joined. Lists nothing.
    TavraTrashFolder();
    // Logs like any folder; the joined folders go with it.
    ~TavraTrashFolder() override;

    static TavraTrashFolderPtr New() { return std::make_shared<TavraTrashFolder>(); }

    QString ClassName() const override { return QStringLiteral("TavraTrashFolder"); }

    // The empty or full trash picture, IconSize lowered to a multiple of 16 (at least 12) and
    // stored back; cached until the size changes or the own trash changed. Null when no picture
    // can be made.
    PicturePtr Icon() override;
    // Follows the mounts: drops joined folders that are gone or whose volume left (a change),
    // joins the trash folders of new volumes (no change by itself); then the first joined folder
    // whose own Update is true; then the own trash's Update. Whether something changed.
    bool Update() override;
    // The joined view's pictures and the trash's own, then each joined folder's own.
    void ReleaseImg() override;
    using TavraFolder::ReleaseImg;
    // Always TrashName().
    QString DisplayName() override;
    // "ゴミ箱": what the user sees for the trash wherever it is named.
    static QString TrashName() { return QStringLiteral("ゴミ箱"); }

    // Over the joined view (each folder lists itself on first use).
    int32_t Count() override;
    TavraFilePtr GetContentsAtNum(int32_t index) override;
    TvFList Selection() override;
    void SelectAll() override;
    // Also clears the focus of every joined folder.
    void SelectNone() override;
    // Each folder drops its selected items from its list; no file is moved or deleted.
    void RemoveSelection() override;
    // The item at a joined position leaves the list that holds it; nothing elsewhere.
    void RemoveItem(int32_t index) override;
    // The joined position of this very object; 0 when none.
    int32_t GetItemNum(const TavraFilePtr& file) override;
    // FileAction::MoveFilesToTrash: each item into its own volume's trash (2 for an empty list).
    // Nothing is re-listed here; the next Update notices.
    int32_t MoveFInto(const std::vector<FolderItem>& items) override;

    // The joined folders, in joining order (a copy of the list; the folders are shared).
    std::vector<TavraFolderPtr> JoinedFolders() const;

protected:
    // A direct child of the own trash, else of a joined folder.
    bool IsChild(TavraFile& file) override;
    void PrRemoveContentsAtNum(int32_t index) override;

private:
    // The usable trash folders of the mounted volumes after the first, each on its own volume,
    // none twice and never the own trash.
    std::vector<FolderItem> ScanVolumeTrashes();
    // The own list's items (listed first), a copy taken under the lock.
    std::vector<TavraFilePtr> OwnItems();
    // RemoveItem over the joined view; the own part through the plain folder's RemoveItem or
    // PrRemoveContentsAtNum.
    void RemoveAtJoined(int32_t index, bool throughPr);

    mutable std::mutex FoldsMutex;
    std::vector<TavraFolderPtr> TFolds;
};
