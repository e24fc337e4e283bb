/*
 * Keeps items that passed CheckBasicalFileErr when added; Update repeats that check and drops
 * those that now fail.
 */
#include "model/FList.h"

#include "model/BasicFileInfo.h"

FList::FList(const FolderItem& item) { AddFile(item); }

void FList::AddFile(const FolderItem& item) {
    if (BasicFileInfo::CheckBasicalFileErr(item)) return;
    FArr.push_back(item);
}

void FList::Update() {
    // Runs backwards because an erase shifts only later items, which are already checked.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (BasicFileInfo::CheckBasicalFileErr(FArr[size_t(i)])) RemoveFileAtIndex(i);
    }
}

FolderItem FList::GetFileAtIndex(int32_t index) const {
    if (index < 0 || index >= Count()) return FolderItem();
    return FArr[size_t(index)];
}

void FList::RemoveFileAtIndex(int32_t index) {
    if (index < 0 || index >= Count()) return;
    FArr.erase(FArr.begin() + index);
}
