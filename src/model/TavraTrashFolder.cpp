/*
 * Shows the user's own trash and the trash folders of other mounted volumes as one folder.
 * Positions count the own items first and then each joined folder's items in TFolds order, and the
 * methods taking or answering a position translate between this numbering and a folder's own. The
 * constructor fills TFolds and Update replaces it as volumes come and go. The other methods walk a
 * copy from JoinedFolders, so FoldsMutex is not held while they call into a folder.
 */
#include "model/TavraTrashFolder.h"

#include <algorithm>

#include "framework/Volumes.h"
#include "model/FileAction.h"
#include "model/ModelPictures.h"
#include "model/ProjectPictures.h"

namespace {
// The user's own trash, made when missing as the freedesktop trash expects of its users, so that
// the folder can be listed and watched from the start.
FolderItem userTrash() {
    const FolderItem home = SpecialFolder::Home();
    // Called for its effect only; it has to come before the trash is asked for below.
    if (!home.IsNull()) Volumes::TrashFor(home, true);
    return SpecialFolder::Trash();
}

// Whether the file lies directly in the folder: the folder's child of the file's name is the
// file's own path. Any null item on the way answers false.
bool liesIn(TavraFolder& folder, TavraFile& file) {
    const FolderItem item = file.TrueFolderItem();
    const FolderItem parent = folder.TrueFolderItem();
    if (item.IsNull() || parent.IsNull()) return false;
    // Comparing paths rules out a namesake: for a file at T/sub/a the child looked up is T/a, and
    // even if that exists its path differs.
    const FolderItem child = parent.TrueChild(item.Name());
    return !child.IsNull() && child.Exists() && child.AbsolutePath() == item.AbsolutePath();
}
}  // namespace

// The scan compares against this folder's own item, so it relies on the base class being
// constructed first. The list is built aside and the lock taken only to put it in place.
TavraTrashFolder::TavraTrashFolder() : TavraFolder(userTrash()) {
    std::vector<TavraFolderPtr> joined;
    for (const FolderItem& trash : ScanVolumeTrashes()) joined.push_back(TavraFolder::New(trash));
    std::lock_guard lock(FoldsMutex);
    TFolds = std::move(joined);
}

TavraTrashFolder::~TavraTrashFolder() = default;

std::vector<FolderItem> TavraTrashFolder::ScanVolumeTrashes() {
    std::vector<FolderItem> found;
    const FolderItem own = TrueFolderItem();
    const int count = FolderItem::VolumeCount();
    for (int i = 1; i < count; ++i) {
        const FolderItem volume = FolderItem::Volume(i);
        if (volume.IsNull()) continue;
        const FolderItem trash = volume.TrashFolder();
        if (trash.IsNull() || !trash.Exists()) continue;
        // The trash must lie on that very volume (a volume holding the home folder answers the
        // home trash, which is the own one).
        if (!(Volumes::VolumeOf(trash).root == volume)) continue;
        // Without this test a trash reached through two volumes would be joined twice, and its
        // items counted and listed twice.
        if (trash == own || std::find(found.begin(), found.end(), trash) != found.end()) continue;
        found.push_back(trash);
    }
    return found;
}

// The copied shared pointers keep the folders alive for the caller even if Update replaces the
// list meanwhile.
std::vector<TavraFolderPtr> TavraTrashFolder::JoinedFolders() const {
    std::lock_guard lock(FoldsMutex);
    return TFolds;
}

QString TavraTrashFolder::DisplayName() { return TrashName(); }

int32_t TavraTrashFolder::Count() {
    // Summed in 64 bits and capped, so that very large folders cannot wrap the total to a negative
    // count.
    int64_t total = TavraFolder::Count();
    for (const TavraFolderPtr& folder : JoinedFolders()) total += folder->Count();
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

TavraFilePtr TavraTrashFolder::GetContentsAtNum(int32_t index) {
    if (index < 1) return nullptr;
    const int32_t own = TavraFolder::Count();
    if (index <= own) return TavraFolder::GetContentsAtNum(index);
    // With 3 own items and joined folders of 2 and 4, index 6 passes the first folder (3 + 2 = 5)
    // and becomes item 1 of the second. Index 10 lies beyond all 9 and answers null.
    int64_t passed = own;
    for (const TavraFolderPtr& folder : JoinedFolders()) {
        const int32_t count = folder->Count();
        if (index <= passed + count) return folder->GetContentsAtNum(int32_t(index - passed));
        passed += count;
    }
    return nullptr;
}

// Answers a copy, so callers can work on the items without holding ContentsMutex. Count is called
// before the lock is taken, not under it.
std::vector<TavraFilePtr> TavraTrashFolder::OwnItems() {
    TavraFolder::Count();
    std::lock_guard lock(ContentsMutex);
    return std::vector<TavraFilePtr>(Contents.begin(), Contents.end());
}

// Own items come first and then each joined folder's selection, the same order as the positions.
TvFList TavraTrashFolder::Selection() {
    TvFList list;
    for (const TavraFilePtr& file : OwnItems())
        if (file && file->IsSelected()) list.AddFile(file);
    for (const TavraFolderPtr& folder : JoinedFolders()) list.AddList(folder->Selection());
    return list;
}

void TavraTrashFolder::SelectAll() {
    for (const TavraFilePtr& file : OwnItems())
        if (file) file->SetSelect(true);
    for (const TavraFolderPtr& folder : JoinedFolders()) folder->SelectAll();
}

void TavraTrashFolder::SelectNone() {
    for (const TavraFilePtr& file : OwnItems())
        if (file) file->SetSelect(false);
    {
        // The lock has its own block so that it is released before the joined folders are called.
        std::lock_guard lock(ContentsMutex);
        FocusedNum = 0;
    }
    for (const TavraFolderPtr& folder : JoinedFolders()) folder->SelectNone();
}

void TavraTrashFolder::RemoveSelection() {
    TavraFolder::RemoveSelection();
    for (const TavraFolderPtr& folder : JoinedFolders()) folder->RemoveSelection();
}

// Removes by joined position; an index outside the list does nothing. The flag matters for own
// items only, since an item of a joined folder goes through that folder's RemoveItem either way.
// The calls are qualified with TavraFolder because the unqualified virtual ones would lead back
// here and recurse without end.
void TavraTrashFolder::RemoveAtJoined(int32_t index, bool throughPr) {
    if (index < 1) return;
    const int32_t own = TavraFolder::Count();
    if (index <= own) {
        if (throughPr)
            TavraFolder::PrRemoveContentsAtNum(index);
        else
            TavraFolder::RemoveItem(index);
        return;
    }
    int64_t passed = own;
    for (const TavraFolderPtr& folder : JoinedFolders()) {
        const int32_t count = folder->Count();
        if (index <= passed + count) {
            folder->RemoveItem(int32_t(index - passed));
            return;
        }
        passed += count;
    }
}

void TavraTrashFolder::RemoveItem(int32_t index) { RemoveAtJoined(index, false); }

void TavraTrashFolder::PrRemoveContentsAtNum(int32_t index) { RemoveAtJoined(index, true); }

// The reverse of GetContentsAtNum: with 3 own items and a first joined folder of 2, the first item
// of the second folder answers 3 + 2 + 1 = 6. A null or unlisted file answers 0.
int32_t TavraTrashFolder::GetItemNum(const TavraFilePtr& file) {
    if (!file) return 0;
    if (const int32_t own = TavraFolder::GetItemNum(file); own > 0) return own;
    int64_t passed = TavraFolder::Count();
    for (const TavraFolderPtr& folder : JoinedFolders()) {
        if (const int32_t at = folder->GetItemNum(file); at > 0) return int32_t(std::min<int64_t>(passed + at, INT32_MAX));
        passed += folder->Count();
    }
    return 0;
}

void TavraTrashFolder::ReleaseImg() {
    TavraFolder::ReleaseImg();
    for (const TavraFolderPtr& folder : JoinedFolders()) folder->ReleaseImg();
}

bool TavraTrashFolder::IsChild(TavraFile& file) {
    if (TavraFolder::IsChild(file)) return true;
    for (const TavraFolderPtr& folder : JoinedFolders())
        if (folder && liesIn(*folder, file)) return true;
    return false;
}

// The items are not moved into a particular folder of this view; MoveFilesToTrash decides where
// each one goes.
int32_t TavraTrashFolder::MoveFInto(const std::vector<FolderItem>& items) { return FileAction::MoveFilesToTrash(items); }

bool TavraTrashFolder::Update() {
    bool changed = false;
    const std::vector<FolderItem> mounted = ScanVolumeTrashes();

    // Folders that are gone, or whose volume is no longer mounted, leave the view.
    std::vector<TavraFolderPtr> kept;
    // Runs parallel to the kept folders, so that the second loop can tell which mounted trashes
    // are not joined yet.
    std::vector<FolderItem> keptItems;
    for (const TavraFolderPtr& folder : JoinedFolders()) {
        const FolderItem item = folder->TrueFolderItem();
        if (!folder->Exists() || std::find(mounted.begin(), mounted.end(), item) == mounted.end()) {
            changed = true;
            continue;
        }
        kept.push_back(folder);
        keptItems.push_back(item);
    }
    // Trash folders of newly mounted volumes join; that alone is no change.
    bool joinedNew = false;
    for (const FolderItem& trash : mounted) {
        if (std::find(keptItems.begin(), keptItems.end(), trash) != keptItems.end()) continue;
        kept.push_back(TavraFolder::New(trash));
        joinedNew = true;
    }
    if (changed || joinedNew) {
        std::lock_guard lock(FoldsMutex);
        TFolds = kept;
    }

    if (!changed) {
        // Newly joined folders are asked here too. The walk stops at the first change, which is
        // enough to answer true; the folders after it are not updated in this call.
        for (const TavraFolderPtr& folder : kept) {
            if (folder->Update()) {
                changed = true;
                break;
            }
        }
    }
    // The own folder's Update runs only when no joined folder changed, and its answer then stands
    // for the whole view.
    if (!changed) return TavraFolder::Update();
    // The joined folders changed the view: the full or empty picture is drawn again.
    std::lock_guard lock(ItemMutex);
    // Dropping the cached picture makes the next Icon call count the items again and choose
    // between the full and empty pictures.
    if (More) More->PicIcon.reset();
    return true;
}

PicturePtr TavraTrashFolder::Icon() {
    const int32_t asked = IconSize.load();
    // Rounds down to a multiple of 16, but never below 12: 40 becomes 32, and 10 becomes 0 and
    // then 12. The result is stored back, so IconSize afterwards holds the size really drawn.
    const int32_t size = std::max<int32_t>(12, 16 * (asked / 16));
    IconSize.store(size);
    {
        // The cached picture serves only if its width matches. The lock ends with this block, so
        // ItemMutex is not held during the counting and drawing below.
        std::lock_guard lock(ItemMutex);
        if (More && More->PicIcon && More->PicIcon->Width() == size) return More->PicIcon;
    }
    PicturePtr icon = ModelPictures::NewPicture(size, size, 32);
    if (icon) {
        // Count covers the joined folders, so one item on another volume shows the full trash even
        // when the own one is empty.
        const bool empty = Count() < 1;
        const PicturePtr picture = empty ? ProjectPictures::TavraFilePicTrashE() : ProjectPictures::TavraFilePicTrashF();
        const PicturePtr mask = empty ? ProjectPictures::TavraFilePicTrashEMask() : ProjectPictures::TavraFilePicTrashFMask();
        if (picture) icon->Graphics().DrawPicture(*picture, 0, 0, size, size, 0, 0, 128, 128);
        if (mask) icon->Mask(true)->Graphics().DrawPicture(*mask, 0, 0, size, size, 0, 0, 128, 128);
    }
    std::lock_guard lock(ItemMutex);
    // A failed picture is stored as null as well; the cache test then misses and the next call
    // tries again.
    MoreLocked().PicIcon = icon;
    return icon;
}
