// The change re-listing of TavraFolder: a fresh listing merged into Contents in place, so that
// the items still there stay the same objects (selection, thumbnails) in the same order.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "model/TavraFolder.h"

namespace {
// What TavraFolder::IsChild answers for an item looked at with TavraFile::LookUp when the item
// exists and is named directly in `folder`, without asking the file system again.
bool liesDirectlyIn(const FolderItem& folder, const TavraFile::Presence& p) {
    if (folder.IsNull() || p.item.IsNull() || !p.info) return false;
    const FolderItem child = folder.TrueChild(p.item.Name());
    return !child.IsNull() && child.NativePathBytes() == p.item.NativePathBytes();
}
}  // namespace

void TavraFolder::OnChanged() {
    if (!Exists()) {
        OnFolderChanged();
        return;
    }
    if (!UpdateOnChange) return;
    try {
        MergeFreshListing();
    } catch (...) {
        ErrMng::LogError(QStringLiteral("TavraFolder"),
                         QStringLiteral("Exception@Changed:フォルダの変更を検出しましたが表示の更新に失敗しました"));
    }
}

void TavraFolder::MergeFreshListing() {
    std::vector<Kept> kept;
    std::vector<FolderItem::ListEntry> listing;  // what kept's listed entries point into
    DecideAndApplyMerge(kept, listing);

    // Refresh: an item whose file changed drops its pictures and cell. A plain item found in the
    // listing is compared with the listing's own stat of it; the others look for themselves. New
    // items start from that same listing and need no refresh.
    for (const Kept& k : kept) {
        if (k.listed)
            k.item->UpdateWith(k.listed->info);
        else
            k.item->Update();
    }

    OnFolderChanged();
    if (const std::function<void(TavraFolder&)> task = TaskOnChane) task(*this);
}

void TavraFolder::DecideAndApplyMerge(std::vector<Kept>& kept, std::vector<FolderItem::ListEntry>& listing) {
    std::lock_guard merging(MergeMutex);
    Count();
    TavraFileList snapshot;
    {
        std::lock_guard lock(ContentsMutex);
        snapshot = Contents;
    }
    std::vector<const TavraFile*> drop;
    const auto applyDrops = [&] {
        TavraFileList former;  // let go of after the mutex
        std::lock_guard lock(ContentsMutex);
        former = DropItemsLocked(drop);
    };

    // The folder's item for IsChild and the listing, found once.
    struct Scope {
        MergeFolder saved = t_mergeFolder;
        ~Scope() { t_mergeFolder = saved; }
    } scope;
    t_mergeFolder = {this, TrueFolderItem()};

    // The listing comes first: its stats answer for every plain item still there, so that the
    // merge costs one stat per file, as the first listing does. Only a new file's position
    // depends on the name order, so the listing may come unsorted and only new files are sorted.
    TavraFolderLoaderPtr loader = GetLoader();
    if (!loader) loader = TavraFolderLoader::CreateDefault();
    try {
        listing = loader->LoadEntries(t_mergeFolder.item, false);
    } catch (...) {
        // Items that are gone still go: each item looks for itself, as without a listing.
        for (int32_t i = snapshot.UBound(); i >= 1; --i) {
            const TavraFilePtr& item = snapshot.At(i);
            if (!item) break;
            const TavraFile::Presence p = item->LookUp();
            if (!p.exists || !(liesDirectlyIn(t_mergeFolder.item, p) || IsChild(*item))) drop.push_back(item.get());
        }
        applyDrops();
        throw;
    }
    QHash<QByteArray, int32_t> byPath;  // path -> index in listing
    byPath.reserve(qsizetype(listing.size()));
    for (size_t i = 0; i < listing.size(); ++i)
        if (!listing[i].item.IsNull()) byPath.insert(listing[i].item.NativePathBytes(), int32_t(i));
    std::vector<char> matched(listing.size(), 0);

    // Keep pass, from the last item down: items that are gone, no longer lie here or are
    // listed no more (hidden, filtered) go. Entries of one object (AddItem takes duplicates)
    // share their path and so stay or go together.
    kept.reserve(size_t(snapshot.UBound()));
    try {
        for (int32_t i = snapshot.UBound(); i >= 1; --i) {
            const TavraFilePtr& item = snapshot.At(i);
            if (!item) throw NilObjectException(QStringLiteral("TavraFolder: no item at ") + QString::number(i));
            // A plain item whose recorded file is listed here exists and lies here: LookUp would
            // find it by one stat of that same file, which the listing has just made.
            if (typeid(*item) == typeid(TavraFile) && !item->ShouldResolveAlias.load()) {
                const FolderItem recorded = item->RecordedItem();
                const auto at = recorded.IsNull() ? byPath.cend() : byPath.constFind(recorded.NativePathBytes());
                if (at != byPath.cend() && listing[size_t(at.value())].hasStat) {
                    matched[size_t(at.value())] = 1;
                    kept.push_back({item, &listing[size_t(at.value())]});
                    continue;
                }
            }
            // One look gives the item, its stat and whether it exists. An item named directly
            // in this folder passes the child test on that same stat; only other items are put
            // to IsChild (kinds of folder that also hold items from elsewhere answer there).
            const TavraFile::Presence p = item->LookUp();
            if (!p.exists || !(liesDirectlyIn(t_mergeFolder.item, p) || IsChild(*item))) {
                drop.push_back(item.get());
                continue;
            }
            const auto at = byPath.constFind(p.item.NativePathBytes());
            if (at == byPath.cend()) {
                drop.push_back(item.get());
                continue;
            }
            matched[size_t(at.value())] = 1;
            kept.push_back({item, nullptr});
        }
    } catch (...) {
        applyDrops();
        throw;
    }

    // New files, in name order, appended after the kept items in one change of Contents.
    std::vector<const FolderItem::ListEntry*> fresh;
    for (size_t i = 0; i < listing.size(); ++i)
        if (!matched[i] && !listing[i].item.IsNull()) fresh.push_back(&listing[i]);
    // Entries with stats came from the unsorted listing; another kind's Load answered in its
    // own order, which stays.
    if (fresh.size() > 1 && fresh.front()->hasStat) {
        std::vector<FolderItem> names;
        names.reserve(fresh.size());
        for (const FolderItem::ListEntry* e : fresh) names.push_back(e->item);
        FolderItem::SortByName(names);
        std::vector<const FolderItem::ListEntry*> ordered;
        ordered.reserve(fresh.size());
        for (const FolderItem& name : names) ordered.push_back(&listing[size_t(byPath.value(name.NativePathBytes()))]);
        fresh = std::move(ordered);
    }
    std::vector<TavraFilePtr> added;
    added.reserve(fresh.size());
    for (const FolderItem::ListEntry* e : fresh)
        added.push_back(e->hasStat ? TavraFile::New(e->item, e->info) : TavraFile::New(e->item));

    TavraFileList former;  // let go of after the mutex
    std::lock_guard lock(ContentsMutex);
    former = DropItemsLocked(drop);
    Contents.Reserve(Contents.UBound() + int32_t(added.size()));
    for (TavraFilePtr& f : added) Contents.Append(std::move(f));
}

TavraFileList TavraFolder::DropItemsLocked(const std::vector<const TavraFile*>& items) {
    if (items.empty()) return {};
    std::unordered_set<const TavraFile*> doomed(items.begin(), items.end());
    const int32_t n = Contents.UBound();
    std::vector<char> drop(size_t(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i)
        if (doomed.count(Contents.At(i).get())) drop[size_t(i)] = 1;
    return DropPositionsLocked(drop);
}
