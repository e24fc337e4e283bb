/*
 * Keeps the listed items of one folder and remembers which of them are selected. Listing is lazy:
 * walks such as SelectAll and RemoveSelection first call Count, which runs LoadContents if the
 * folder has not been listed, then fetch items by positions counted from 1. ContentsMutex guards
 * the list, the focus and the record of selected items, and is given up before an item is asked
 * for its selection or told to change it. That record spares a walk over a large folder, but is
 * believed only while the selection epoch, the list size and the recorded items still match.
 */
#include "model/TavraFolder.h"

#include <QString>

#include <optional>
#include <utility>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/Math.h"
#include "framework/Exceptions.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"

namespace {
const QString kFolderSender = QStringLiteral("TavraFolder");
}  // namespace

thread_local TavraFolder::MergeFolder TavraFolder::t_mergeFolder;

TavraFolder::TavraFolder(const FolderItem& item) : TavraFile(item) {
    // Open. A folder that is not there never tries to list itself.
    if (!Exists()) {
        std::lock_guard lock(ContentsMutex);
        IsItemLoaded = true;
        return;
    }
    CreateAlias();
    FolderItem target;
    {
        std::lock_guard lock(ItemMutex);
        // Copied under ItemMutex so that the name lookup and the log row below run without the
        // lock.
        target = TargetFolderItem;
    }
    LogMng::AddToLog(kFolderSender, target.DisplayName() + QStringLiteral("Open"));
}

// The delegated constructor does not list the folder, so the loader stored here is in place for
// the first listing. By the time a null loader throws, the delegated constructor has finished, so
// the destructor still runs and logs its row.
TavraFolder::TavraFolder(const FolderItem& item, const TavraFolderLoaderPtr& loader) : TavraFolder(item) {
    if (!loader) throw NilObjectException(QStringLiteral("TavraFolder: no loader"));
    Loader = loader;
    UpdateOnChange = !loader->IsRecursive;
}

TavraFolder::~TavraFolder() {
    try {
        if (Exists())
            LogMng::AddToLog(kFolderSender, GetFolderItem().DisplayName() + QStringLiteral(":Close"));
        else
            LogMng::AddToLog(kFolderSender, QStringLiteral("NOT Found:Close"));
    } catch (...) {
        // A destructor raises nothing; the log row is all that is lost.
    }
}

// ---- Pictures and archive.

void TavraFolder::ReleaseImg() {
    // Count lists a folder that was not listed yet, so even a release can start a listing.
    const int32_t n = Count();
    for (int32_t i = 1; i <= n; ++i)
        if (const TavraFilePtr f = GetContentsAtNum(i)) f->ReleaseImg();
    TavraFile::ReleaseImg();
}

void TavraFolder::ReleaseView() {
    const int32_t n = Count();
    for (int32_t i = 1; i <= n; ++i)
        if (const TavraFilePtr f = GetContentsAtNum(i)) f->ReleaseView();
    TavraFile::ReleaseView();
}

void TavraFolder::ReleasePreview() {
    const int32_t n = Count();
    for (int32_t i = 1; i <= n; ++i)
        if (const TavraFilePtr f = GetContentsAtNum(i)) f->ReleasePreview();
    TavraFile::ReleasePreview();
}

QByteArray TavraFolder::Archive() { return TavraFile::Archive(); }

void TavraFolder::InitWithArchive(const QByteArray& archive) {
    TavraFile::InitWithArchive(archive);
    // Called directly because Count lists nothing once IsItemLoaded is set, as the constructor
    // does for a folder that is not there.
    LoadContents();
}

// ---- Listing and access.

PicturePtr TavraFolder::Preview() { return nullptr; }

// LoadContents sets IsItemLoaded before it has any items, so the flag alone would let a second
// thread read an empty list. ListingsInCount is raised before that flag is set and sends such a
// thread to wait on FirstListingMutex, where it checks again and finds the work done. If the
// listing throws, the flag stays set, and later calls return the size of what Contents holds.
int32_t TavraFolder::Count() {
    const auto loaded = [this] {
        std::lock_guard lock(ContentsMutex);
        return IsItemLoaded;
    };
    if (!loaded() || ListingsInCount.load() > 0) {
        std::lock_guard listing(FirstListingMutex);
        if (!loaded()) {
            ++ListingsInCount;
            try {
                LoadContents();
            } catch (...) {
                --ListingsInCount;
                throw;
            }
            --ListingsInCount;
        }
    }
    return ContentsUBound();
}

// Positions outside 1 to Count give null, so walks test each result. A failure, for instance in
// the first listing, does not reach the caller: the result of TavraFolder::New() is returned in
// its place.
TavraFilePtr TavraFolder::GetContentsAtNum(int32_t index) {
    try {
        const int32_t n = Count();
        if (index < 1 || index > n) return nullptr;
        std::lock_guard lock(ContentsMutex);
        return Contents.At(index);
    } catch (...) {
        return TavraFolder::New();
    }
}

// The flag is set before the folder is checked, so a missing folder is logged once and not tried
// again by each Count; Contents then stays as it was. The loader runs without ContentsMutex, and
// the finished list is exchanged in one step, so readers see the old list or the new one, never a
// part.
void TavraFolder::LoadContents() {
    {
        std::lock_guard lock(ContentsMutex);
        IsItemLoaded = true;
    }
    const FolderItem folder = TrueFolderItem();
    if (BasicFileInfo::CheckBasicalFileErr(folder)) {
        ErrMng::LogError(kFolderSender, QStringLiteral("読み込み対象のフォルダが見つかりません"));
        return;
    }
    const QString name = folder.DisplayName();
    LogMng::AddToLog(kFolderSender, name + QStringLiteral(":Load"));
    TavraFolderLoaderPtr loader = GetLoader();
    if (!loader) loader = TavraFolderLoader::CreateDefault();
    TavraFileList fresh = loader->LoadAsTavraFile(folder);
    const int32_t count = fresh.UBound();
    TavraFileList former;  // let go of after the mutex
    {
        std::lock_guard lock(ContentsMutex);
        former = std::exchange(Contents, std::move(fresh));
    }
    LogMng::AddToLog(kFolderSender, name + QStringLiteral(":Load完了,count=") + QString::number(count));
}

// Compares paths and does not look in Contents, so no listing is needed. For the folder /a and the
// file /a/b/x, the child built from the name is /a/x; the bytes differ and the answer is false.
// Failures also answer false.
bool TavraFolder::IsChild(TavraFile& file) {
    try {
        // The child test names the same path as the item: the stat that found the item tells
        // whether it exists.
        std::optional<FolderItem::Stat> info;
        const FolderItem f = file.TrueFolderItemInfo(info);
        if (f.IsNull()) return false;
        // A merge asks this for every item: it hands in the folder's item it found once.
        const FolderItem self = t_mergeFolder.folder == this ? t_mergeFolder.item : TrueFolderItem();
        if (self.IsNull()) return false;
        const FolderItem child = self.TrueChild(f.Name());
        if (child.IsNull() || child.NativePathBytes() != f.NativePathBytes()) return false;
        return info.has_value();
    } catch (...) {
        return false;
    }
}

int32_t TavraFolder::GetItemNum(const TavraFilePtr& file) {
    // Called for its listing, before the lock below, since it takes ContentsMutex itself.
    Count();
    if (!file) return 0;
    std::lock_guard lock(ContentsMutex);
    const int32_t n = Contents.UBound();
    for (int32_t i = 1; i <= n; ++i)
        if (Contents.At(i) == file) return i;
    return 0;
}

int32_t TavraFolder::ContentsUBound() const {
    std::lock_guard lock(ContentsMutex);
    return Contents.UBound();
}

TavraFolderLoaderPtr TavraFolder::GetLoader() const { return Loader; }

// ---- Selection and focus.

bool TavraFolder::HintedSelectionLocked(std::vector<std::pair<int32_t, TavraFilePtr>>& out) const {
    // The caller holds ContentsMutex. A false result sends the caller to a full walk, and out may
    // then already hold some entries.
    if (!SelectedHintValid || SelectedHintEpoch != TavraFile::SelectionEpoch() ||
        SelectedHintSize != Contents.UBound())
        return false;
    out.clear();
    out.reserve(SelectedHint.size());
    for (const auto& [index, item] : SelectedHint) {
        const TavraFilePtr& f = Contents.At(index);
        // The recorded pointer is only compared, never followed, because the item it named may be
        // gone.
        if (f.get() != item) return false;
        out.emplace_back(index, f);
    }
    return true;
}

std::vector<std::pair<int32_t, TavraFilePtr>> TavraFolder::SelectedEntries() {
    std::vector<std::pair<int32_t, TavraFilePtr>> entries;
    const int32_t n = Count();
    bool hinted;
    {
        std::lock_guard lock(ContentsMutex);
        hinted = HintedSelectionLocked(entries);
    }
    if (hinted) {
        // The record may still name items deselected directly, without this folder's SetSelect, so
        // each is asked again.
        std::erase_if(entries, [](const auto& e) { return !e.second->IsSelected(); });
        return entries;
    }
    // Read before the walk: a selection made during it leaves the new hint untrusted.
    const uint64_t epoch = TavraFile::SelectionEpoch();
    // A refused record can leave entries behind: with 2 and 5 recorded and only 2 still matching,
    // 2 would otherwise be listed twice.
    entries.clear();
    for (int32_t i = 1; i <= n; ++i) {
        TavraFilePtr f = GetContentsAtNum(i);
        if (f && f->IsSelected()) entries.emplace_back(i, std::move(f));
    }
    std::lock_guard lock(ContentsMutex);
    SelectedHint.clear();
    for (const auto& [index, item] : entries) SelectedHint.emplace(index, item.get());
    SelectedHintEpoch = epoch;
    // This is the count from before the walk. If it was 10 and the list has grown to 11 meanwhile,
    // the size check refuses the record.
    SelectedHintSize = n;
    SelectedHintValid = true;
    return entries;
}

TvFList TavraFolder::Selection() {
    TvFList list;
    for (const auto& entry : SelectedEntries()) list.AddFile(entry.second);
    return list;
}

std::vector<int32_t> TavraFolder::SelectionIndex() {
    std::vector<int32_t> indexes;
    for (const auto& entry : SelectedEntries()) indexes.push_back(entry.first);
    return indexes;
}

void TavraFolder::SelectNone() {
    const int32_t n = Count();
    std::vector<std::pair<int32_t, TavraFilePtr>> hinted;
    bool useHint;
    {
        std::lock_guard lock(ContentsMutex);
        useHint = HintedSelectionLocked(hinted);
    }
    // Read before the walk: a selection made during it leaves the empty record untrusted. The
    // walk records nothing item by item: after a SelectAll that would be an entry for every item
    // of a large folder, only to be thrown away.
    const uint64_t epoch = TavraFile::SelectionEpoch();
    if (useHint) {
        for (const auto& entry : hinted) entry.second->SetSelect(false);
    } else {
        for (int32_t i = 1; i <= n; ++i)
            if (const TavraFilePtr f = GetContentsAtNum(i)) f->SetSelect(false);
    }
    std::lock_guard lock(ContentsMutex);
    SelectedHint.clear();
    // After a hinted pass the old epoch stays. A selection made elsewhere meanwhile has moved the
    // global epoch past it, so the emptied record is refused instead of hiding that selection.
    if (!useHint) {
        SelectedHintEpoch = epoch;
        SelectedHintSize = n;
        SelectedHintValid = true;
    }
    FocusedNum = 0;
}

void TavraFolder::SelectAll() {
    const int32_t n = Count();
    for (int32_t i = 1; i <= n; ++i)
        if (const TavraFilePtr f = GetContentsAtNum(i)) f->SetSelect(true);
    std::lock_guard lock(ContentsMutex);
    // The next SelectedEntries walks the whole list and makes a new record.
    SelectedHintValid = false;
}

void TavraFolder::SetSelect(int32_t index, bool selected) {
    const TavraFilePtr f = GetContentsAtNum(index);
    if (!f) return;
    // The epoch is read on both sides of the change to tell whether other selections came between.
    // With the record at 7, before 7 and after 8, the item is added and the record moves to 8. If
    // after is 9, something else was selected too and the record is dropped.
    const uint64_t before = TavraFile::SelectionEpoch();
    f->SetSelect(selected);
    const uint64_t after = TavraFile::SelectionEpoch();
    std::lock_guard lock(ContentsMutex);
    if (selected) FocusedNum = index;
    if (!SelectedHintValid) return;
    // The list may have changed since f was fetched, so the position must still hold the same item
    // before the record is touched.
    const bool here = index <= Contents.UBound() && Contents.At(index) == f;
    if (!selected) {
        if (here) SelectedHint.erase(index);
    } else if (after == before + 1 && SelectedHintEpoch == before && here) {
        // This selection alone since the hint was last trusted.
        SelectedHint[index] = f.get();
        SelectedHintEpoch = after;
    } else if (after != before) {
        SelectedHintValid = false;
    }
}

int32_t TavraFolder::GetFocusedNum() {
    int32_t focus;
    {
        std::lock_guard lock(ContentsMutex);
        focus = FocusedNum;
    }
    // The focus is a position and can outlive its item: 5 in a list of 4 reads as 0.
    return GetContentsAtNum(focus) ? focus : 0;
}

// ---- Changing the contents.

void TavraFolder::AddItem(const TvFList& list) {
    // TvFList counts from 0, unlike Contents. Gathering the items first, without nulls, keeps the
    // locked part to the append.
    std::vector<TavraFilePtr> items;
    items.reserve(size_t(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i)
        if (TavraFilePtr f = list.GetFileAtIndex(i)) items.push_back(std::move(f));
    if (items.empty()) return;
    std::lock_guard lock(ContentsMutex);
    Contents.Reserve(Contents.UBound() + int32_t(items.size()));
    for (TavraFilePtr& f : items) Contents.Append(std::move(f));
    // The items may come selected: after a removal of as many, the count alone would not show
    // that the record of selected items misses them.
    SelectedHintValid = false;
}

void TavraFolder::RemoveItem(int32_t index) { RemoveAt(index); }

void TavraFolder::PrRemoveContentsAtNum(int32_t index) { RemoveAt(index); }

void TavraFolder::RemoveAt(int32_t index) {
    Count();
    TavraFileList former;  // let go of after the mutex
    // Locals are destroyed in reverse order, so the lock, declared after former, is released
    // before the removed items can be destroyed; a folder's destructor checks its item and writes
    // to the log.
    std::lock_guard lock(ContentsMutex);
    if (index < 1 || index > Contents.UBound()) return;
    // Slot 0 stays unused so that positions index directly: removing 2 of 3 items gives 0, 0, 1,
    // 0.
    std::vector<char> drop(size_t(Contents.UBound()) + 1, 0);
    drop[size_t(index)] = 1;
    former = DropPositionsLocked(drop);
}

void TavraFolder::RemoveSelection() {
    Count();
    TavraFileList snapshot;
    {
        std::lock_guard lock(ContentsMutex);
        snapshot = Contents;
    }
    const int32_t n = snapshot.UBound();
    std::vector<char> drop(size_t(n) + 1, 0);
    bool failed = false;
    // Runs from the end and stops at a null item. With 2 and 5 selected and 3 null, 5 is still
    // removed, 2 stays, and the exception follows once the lock is released.
    for (int32_t i = n; i >= 1; --i) {
        const TavraFilePtr& f = snapshot.At(i);
        if (!f) {
            failed = true;
            break;
        }
        if (f->IsSelected()) drop[size_t(i)] = 1;
    }
    TavraFileList former;  // let go of after the mutex
    {
        std::lock_guard lock(ContentsMutex);
        former = DropPositionsLocked(drop);
    }
    if (failed) throw NilObjectException(QStringLiteral("TavraFolder.RemoveSelection: no item"));
}

// The caller holds ContentsMutex and receives the former list, to destroy after unlocking.
// Positions beyond the end of drop are kept: with 5 items and flags for 1 to 3, items 4 and 5
// stay.
TavraFileList TavraFolder::DropPositionsLocked(const std::vector<char>& drop) {
    const int32_t n = Contents.UBound();
    int32_t dropped = 0;
    for (int32_t i = 1; i <= n && size_t(i) < drop.size(); ++i) dropped += drop[size_t(i)] ? 1 : 0;
    // Emptying a large folder (a sort refills it) allocates nothing.
    TavraFileList kept;
    kept.Reserve(n - dropped);
    for (int32_t i = 1; i <= n; ++i)
        if (size_t(i) >= drop.size() || !drop[size_t(i)]) kept.Append(Contents.At(i));
    return std::exchange(Contents, std::move(kept));
}

int32_t TavraFolder::MoveFInto(const std::vector<FolderItem>& items) {
    return FileAction::MoveFilesToDirectoryWithUI(items, TrueFolderItem());
}

void TavraFolder::ReleaseImg(int32_t from, int32_t to) {
    const int32_t n = Count();
    // The lower limit is 0 so that an empty folder has a valid range; position 0 fetches null and
    // is skipped.
    const int32_t start = Math::Between(from, 0, n);
    const int32_t end = Math::Between(to, start, n);
    for (int32_t i = start; i <= end; ++i)
        if (const TavraFilePtr f = GetContentsAtNum(i)) f->ReleaseImg();
}
