#pragma once
// TavraFolderLoader: decides which items of a folder a TavraFolder shows, in which order. Five
// filters, set right after the loader is made and never changed by a listing:
//   IsRidNoImgFile  leave out files the image format table does not know (folders stay)
//   IsRidFolder     leave out folders (plain listing only)
//   IsRidInvisible  leave out invisible items (names beginning with "."), and do not enter them
//   IsRidDotFile    leave out names beginning with ".", and do not enter them
//   IsRecursive     list every file of the whole tree instead of the folder's own items
// Listings come sorted by name without regard to case, digit runs by value, as FolderItem sorts
// them. Symbolic links are listed as themselves and never followed (a link loop ends there).
// The recursive listing holds at most RecursiveLimit entries and never a folder.
//
// Results are OneBasedList values: slot 0 empty, entries at 1..UBound.
// Ownership: loaders are shared (TavraFolderLoaderPtr); a folder keeps its loader for its life.
// Threads: a listing runs on the calling thread (FolderItem::ListEntries may sort a large
// folder's names on a helper thread of its own); one loader may list on several threads at
// once, since a listing keeps no state in the loader. Load never raises: a failure is logged
// ("Fail to load,") and gives the empty list.
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "model/OneBasedList.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class TavraFolderLoader;
using TavraFolderLoaderPtr = std::shared_ptr<TavraFolderLoader>;
using FolderItemList = OneBasedList<FolderItem>;
using TavraFileList = OneBasedList<TavraFilePtr>;

class TavraFolderLoader {
public:
    // A plain loader carries the defaults, as CreateDefault's does.
    TavraFolderLoader() = default;
    virtual ~TavraFolderLoader() = default;

    static TavraFolderLoaderPtr CreateDefault();

    // The recursive listing ends once it holds more than 5000 entries: at most 5001.
    static constexpr int32_t RecursiveLimit = 5001;

    bool IsRidNoImgFile = false;
    bool IsRidFolder = false;
    bool IsRidInvisible = true;
    bool IsRidDotFile = true;
    bool IsRecursive = false;

    // The folder's items through the filters (GetRecursive or GetChildren). Empty for a null,
    // missing or non-folder item, without a log; empty after a logged failure.
    virtual FolderItemList Load(const FolderItem& folder);
    // Load's entries as new plain TavraFile items (folders too), at the same positions. Each
    // item starts from the stat the listing took of it (see LoadEntries), so that listing a
    // folder into items costs one stat per entry.
    virtual TavraFileList LoadAsTavraFile(const FolderItem& folder);
    // Load's entries handed one by one to `take` (as FolderItem::ListEntries' sink: `count`
    // entries at most, or 0 while the plain listing comes unsorted; its paths share blocks),
    // each with the stat the listing took (hasStat) when this loader lists the folder's own
    // items itself; a loader of another kind, or a recursive one, hands its Load with no stats. With sorted false the entries may come in the folder's own
    // order (a merge sorts only what is new). False, with nothing handed, for a null, missing
    // or non-folder item; false also after a failure (logged, as Load logs it), when the caller
    // drops what it was handed.
    bool LoadEntries(const FolderItem& folder, bool sorted, const FolderItem::EntrySink& take);

protected:
    // The folder's own items through the filters; empty when it is no folder.
    virtual FolderItemList GetChildren(const FolderItem& folder);
    // Every file of the tree, depth first, a subfolder's files where the subfolder stands.
    virtual FolderItemList GetRecursive(const FolderItem& folder);

    // The folder's own entries with the given detail, through the filters.
    std::vector<FolderItem::ListEntry> ChildEntries(const FolderItem& folder, FolderItem::ListDetail detail,
                                                    bool sorted = true);
    // Whether a listed entry of the folder's own passes the filters (its info as the listing's
    // detail gives it).
    bool Passes(const FolderItem::ListEntry& entry) const;
    // Takes the five flags of `source`; nothing for none.
    void CopyFlagsFrom(const TavraFolderLoader* source);

    // Whether a listed file passes IsRidNoImgFile's test (the lenient image test).
    static bool IsImageEntry(const FolderItem::ListEntry& entry);
    // The volumes shown to the user, the boot volume first (FolderItem::Volume's order), each
    // with a visible item. Reads the mount table once.
    static std::vector<FolderItem> VisibleVolumes();

private:
    struct Walk;
    // One folder of the recursive walk; false once the walk is full.
    bool _GetR(const FolderItem& folder, FolderItemList& result, Walk& walk);
};
