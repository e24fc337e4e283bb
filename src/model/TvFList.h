#pragma once
// TvFList: an ordered list of TavraFile items, indexed from 0 (a folder's own contents count
// from 1). Items may repeat; a null item is never taken. A plain value that shares its items;
// one thread at a time. Out-of-range indexes answer nullptr; nothing here raises or logs.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/FList.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class TvFList {
public:
    TvFList() = default;
    // A list holding the item (none for nullptr).
    explicit TvFList(const TavraFilePtr& file);

    // Appends the item; nullptr is ignored. No test for duplicates or existence.
    void AddFile(const TavraFilePtr& file);
    int32_t Count() const { return int32_t(Arr.size()); }
    // The item at the index; nullptr outside 0..Count-1.
    TavraFilePtr GetFileAtIndex(int32_t index) const;
    // Appends the other list's items in their order; the list itself doubles.
    void AddList(const TvFList& list);
    // Drops the missing items from `list` (FList::Update), then appends a new plain TavraFile
    // (never a folder object) for each of its items.
    void AddFList(FList& list);
    // The FolderItem (GetFolderItem: an alias resolved when the item asks for it) of every item
    // that exists, in order; an empty list when none does.
    FList GetFileList() const;
    // True when the list holds items and every one lies inside a trash already
    // (Volumes::IsInTrash of its file, of the original for an item that resolves aliases): the
    // trash command would take none of them. Items that keep their recorded path are judged by
    // it, without a stat.
    bool AllInTrash() const;

protected:
    std::vector<TavraFilePtr> Arr;
};
