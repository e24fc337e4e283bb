#pragma once
// FList: an ordered list of existing FolderItem values, indexed from 0. Items may repeat; an item
// is taken only while it exists (BasicFileInfo::CheckBasicalFileErr), and one whose file has gone
// since stays until Update. A plain value; one thread at a time. Out-of-range indexes answer the
// null item or do nothing; nothing here raises or logs.
#include <cstdint>
#include <vector>

#include "framework/FolderItem.h"

class FList {
public:
    FList() = default;
    // A list holding the item when it exists (through AddFile).
    explicit FList(const FolderItem& item);

    // Appends the item when it is not null and exists; otherwise does nothing.
    void AddFile(const FolderItem& item);
    int32_t Count() const { return int32_t(FArr.size()); }
    // Removes every item that is null or no longer exists; the others keep their order.
    void Update();
    // The item at the index; the null item outside 0..Count-1.
    FolderItem GetFileAtIndex(int32_t index) const;
    // Removes the item at the index; any index outside 0..Count-1 does nothing.
    void RemoveFileAtIndex(int32_t index);
    // A copy of the items in their order.
    std::vector<FolderItem> GetFiles() const { return FArr; }

private:
    std::vector<FolderItem> FArr;
};
