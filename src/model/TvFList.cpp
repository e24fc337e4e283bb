/*
 * Keeps shared items in order; the constructor, AddList and AddFList append through AddFile, whose
 * null test lets AllInTrash use each item unchecked.
 */
#include "model/TvFList.h"

#include "framework/Volumes.h"
#include "model/TavraFile.h"

TvFList::TvFList(const TavraFilePtr& file) { AddFile(file); }

void TvFList::AddFile(const TavraFilePtr& file) {
    if (file) Arr.push_back(file);
}

TavraFilePtr TvFList::GetFileAtIndex(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Arr[size_t(index)];
}

void TvFList::AddList(const TvFList& list) {
    // The count is taken once, so that a list given itself appends each item once.
    const int32_t n = list.Count();
    // For a list of 3 given itself, room for 6 is reserved and the loop reads indexes 0 to 2 while
    // the appends fill 3 to 5.
    Arr.reserve(Arr.size() + size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        TavraFilePtr file = list.Arr[size_t(i)];
        AddFile(file);
    }
}

void TvFList::AddFList(FList& list) {
    list.Update();
    const int32_t n = list.Count();
    for (int32_t i = 0; i < n; ++i) AddFile(TavraFile::New(list.GetFileAtIndex(i)));
}

FList TvFList::GetFileList() const {
    FList result;
    for (const TavraFilePtr& file : Arr) {
        if (file && file->Exists()) result.AddFile(file->GetFolderItem());
    }
    return result;
}

bool TvFList::AllInTrash() const {
    // Without this test an empty list would pass the loop and answer true.
    if (Arr.empty()) return false;
    const FolderItem homeTrash = Volumes::Provider().HomeTrash();
    for (const TavraFilePtr& file : Arr) {
        // The null item chosen for an alias-resolving file makes the next line fall back to
        // GetFolderItem.
        const FolderItem recorded = file->ShouldResolveAlias.load() ? FolderItem() : file->RecordedItem();
        if (!Volumes::IsInTrash(recorded.IsNull() ? file->GetFolderItem() : recorded, homeTrash)) return false;
    }
    return true;
}
