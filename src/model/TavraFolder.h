#pragma once
// TavraFolder: a listed folder. A TavraFile on the folder's item that also holds the folder's
// children as TavraFile items counted from 1 (Contents: slot 0 always empty), lists them lazily
// through a TavraFolderLoader on first use, keeps a focus index beside the items' own selection
// flags, moves dropped files into itself, and merges a fresh listing into Contents in place when
// the folder changed (kept items stay the same objects, in the same order). Base of the Desktop,
// computer, pickup and trash kinds.
//
// Ownership: held by std::shared_ptr (TavraFolderPtr); owns Contents and its loader, shares the
// items with every TvFList handed out or taken in.
// Threads: the main thread and tasks (the side preview counts and reads items in a task) use the
// same folder. Contents and FocusedNum are guarded by ContentsMutex, which is never held while
// the folder is listed, an item is asked anything, a handler runs or something is logged.
// Merges of one folder run one at a time (MergeMutex), whichever threads call Update.
// Failures: see each operation; GetContentsAtNum never raises (an empty folder on no item in its
// place), and nothing else here raises except where stated.
//
// Events: Open is done at the end of the constructor (subclasses that react to it do so at the
// end of theirs); after a merge, and at once for a folder that is gone, OnFolderChanged runs for
// the kinds, then TaskOnChane.
#include "framework/Runtime.h"
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "model/OneBasedList.h"
#include "model/TavraFile.h"
#include "model/TavraFolderLoader.h"
#include "model/TvFList.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class TavraFolder : public TavraFile, public RuntimeCounted<TavraFolder> {
public:
    // The item may be null (an empty stand-by folder). Records the alias of an existing folder
    // and logs its opening; a folder on no item or a missing item counts as listed at once and
    // stays empty. Lists nothing.
    explicit TavraFolder(const FolderItem& item = FolderItem());
    // The same with the loader kept for every listing; a recursive loader turns the re-listing
    // on change off. A null loader raises NilObjectException (after the item part is done).
    TavraFolder(const FolderItem& item, const TavraFolderLoaderPtr& loader);
    // Logs "<name>:Close" ("NOT Found:Close" for a missing folder) under "TavraFolder".
    ~TavraFolder() override;

    static TavraFolderPtr New(const FolderItem& item = FolderItem()) {
        return std::make_shared<TavraFolder>(item);
    }

    QString ClassName() const override { return QStringLiteral("TavraFolder"); }

    // ---- TavraFile operations replaced here.
    // Each walks the items first, then releases the folder's own pictures.
    void ReleaseImg() override;
    void ReleaseView() override;
    void ReleasePreview() override;
    // The folder's own path (neither loader nor items nor selection).
    QByteArray Archive() override;
    // The item from the path, then the listing at once.
    void InitWithArchive(const QByteArray& archive) override;

    // ---- The folder's own operations.
    // Always null: a folder shows no preview of its own in the grid. The previews with
    // arguments stay those of TavraFile.
    virtual PicturePtr Preview();
    using TavraFile::Preview;
    // The number of items; lists an unlisted folder first.
    virtual int32_t Count();
    // The item at 1..Count (lists first); null elsewhere. Any failure inside gives a new empty
    // folder on no item instead.
    virtual TavraFilePtr GetContentsAtNum(int32_t index);
    // The selected items, in ascending index order (a new list sharing the items).
    virtual TvFList Selection();
    // Deselects every item and clears the focus.
    virtual void SelectNone();
    // Selects every item; the focus stays.
    virtual void SelectAll();
    // Removes the selected items (lists first); nothing is raised, focus unchanged.
    virtual void RemoveSelection();
    // Appends the list's items (the same objects) at the end; no listing first, no duplicate
    // test.
    virtual void AddItem(const TvFList& list);
    // Whatever FileAction::MoveFilesToDirectoryWithUI answers for the items and this folder
    // (2 for none, a null or missing item, or a folder item that is no directory). Contents
    // stay: the moved files come in with the next re-listing.
    virtual int32_t MoveFInto(const std::vector<FolderItem>& items);
    // Calls ReleaseImg on the items from..to, clamped to 0..Count (to no lower than from).
    virtual void ReleaseImg(int32_t from, int32_t to);
    // The 1-based indexes of the selected items, ascending.
    virtual std::vector<int32_t> SelectionIndex();
    // Selects or deselects the item at index; selecting makes it the focus. Out of range:
    // nothing.
    using TavraFile::SetSelect;
    virtual void SetSelect(int32_t index, bool selected);
    // The focus when it names an item, else 0.
    virtual int32_t GetFocusedNum();
    // Removes the item at 1..n (later items move down); nothing elsewhere. Lists first.
    virtual void RemoveItem(int32_t index);
    // The first index holding this very object (identity, not path); 0 when none.
    virtual int32_t GetItemNum(const TavraFilePtr& file);

    // The loader of every listing (null: a default one each time).
    TavraFolderLoaderPtr GetLoader() const;
    bool GetUpdateOnChange() const { return UpdateOnChange; }

    // Run after each merge with this folder (synchronously, on the merging thread); nobody in
    // the program sets it. The task library wraps a Task into it.
    std::function<void(TavraFolder&)> TaskOnChane;

protected:
    // The listing: marks the folder listed, replaces Contents with the loader's fresh items.
    // A missing folder logs "読み込み対象のフォルダが見つかりません" and keeps Contents.
    virtual void LoadContents();
    // Whether the file lies directly in this folder. Failures answer false.
    virtual bool IsChild(TavraFile& file);
    // Same as RemoveItem.
    virtual void PrRemoveContentsAtNum(int32_t index);

    // The base Changed event: the merge of a fresh listing into Contents.
    void OnChanged() override;
    // The folder's own Changed event, for the kinds: after a merge, or at once for a folder
    // that is gone.
    virtual void OnFolderChanged() {}

    // Contents' own count (no listing, no overriding Count).
    int32_t ContentsUBound() const;

    // Guards Contents, FocusedNum and IsItemLoaded.
    mutable std::mutex ContentsMutex;
    TavraFileList Contents;
    bool IsItemLoaded = false;
    int32_t FocusedNum = 0;
    TavraFolderLoaderPtr Loader;

private:
    // RemoveItem and PrRemoveContentsAtNum (lists first).
    void RemoveAt(int32_t index);
    // Rebuilds Contents without the positions flagged in drop (index = position); one pass.
    // ContentsMutex held by the caller. Answers the former Contents, for the caller to let go
    // of once the mutex is released (a dropped folder logs as it goes).
    TavraFileList DropPositionsLocked(const std::vector<char>& drop);
    // The steps of the merge after the tests of OnChanged; raises on failure.
    void MergeFreshListing();
    // The merge's decisions and their application to Contents, under MergeMutex. Answers the
    // kept items, each with the modification time the listing's stat found (listed) or for
    // looking at itself (an item the listing did not answer for), for the refresh that follows.
    struct Kept {
        TavraFilePtr item;
        bool listed = false;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        TavraFile::SeenKind kind = TavraFile::SeenKind::Unknown;
    };
    void DecideAndApplyMerge(std::vector<Kept>& kept);
    // Rebuilds Contents without the given objects (every position holding one). ContentsMutex
    // held by the caller; answers the former Contents as DropPositionsLocked does.
    TavraFileList DropItemsLocked(const std::vector<const TavraFile*>& items);

    // The folder's item during a merge on this thread, so that IsChild need not find it again
    // for every item.
    struct MergeFolder {
        const TavraFolder* folder = nullptr;
        FolderItem item;
    };
    static thread_local MergeFolder t_mergeFolder;

    bool UpdateOnChange = true;
    // One merge at a time per folder: a merge decides on a snapshot of Contents and applies its
    // decisions to Contents, so a second merge deciding in between would add the same new files
    // again. Held around deciding and applying, never around the refresh and the events that
    // follow. Taken before FirstListingMutex and ContentsMutex.
    std::mutex MergeMutex;
    // Held by Count around the listing it starts, so that a task and the main thread asking at
    // once list the folder once, and the one that did not list waits for the items instead of
    // counting the still empty Contents (IsItemLoaded is set when a listing starts).
    // Recursive: a LoadContents of a kind may ask Count. ListingsInCount: how many run.
    std::recursive_mutex FirstListingMutex;
    std::atomic<int> ListingsInCount{0};

    // The selected items the folder knows of, by position, so that clearing and reading the
    // selection of a large folder need not look at every item. Trusted only while no item of the
    // program was selected behind the folder's back (TavraFile::SelectionEpoch still reads
    // SelectedHintEpoch), Contents kept its size and every entry still stands at its position;
    // otherwise the next clearing or reading walks every item and starts the hint afresh. It may
    // name items deselected since (they are skipped). Guarded by ContentsMutex.
    std::map<int32_t, const TavraFile*> SelectedHint;
    bool SelectedHintValid = false;
    uint64_t SelectedHintEpoch = 0;
    int32_t SelectedHintSize = 0;
    // The hinted items still selected, ascending; false when the hint cannot be trusted.
    // ContentsMutex held by the caller.
    bool HintedSelectionLocked(std::vector<std::pair<int32_t, TavraFilePtr>>& out) const;
    // The selected items, ascending: through the hint, or a walk that starts it afresh.
    std::vector<std::pair<int32_t, TavraFilePtr>> SelectedEntries();
};
