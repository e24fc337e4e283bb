// The change re-listing of TavraFolder: a fresh listing merged into Contents in place, so that
// the items still there stay the same objects (selection, thumbnails) in the same order.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <algorithm>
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
    DecideAndApplyMerge(kept);

    // Refresh: an item whose file changed drops its pictures and cell. A plain item found in the
    // listing is compared with the listing's own stat of it; the others look for themselves. New
    // items start from that same listing and need no refresh.
    for (const Kept& k : kept) {
        if (k.listed)
            k.item->UpdateWith(k.modifiedNs, k.changedNs, k.kind);
        else
            k.item->Update();
    }

    OnFolderChanged();
    if (const std::function<void(TavraFolder&)> task = TaskOnChane) task(*this);
}

void TavraFolder::DecideAndApplyMerge(std::vector<Kept>& kept) {
    std::lock_guard merging(MergeMutex);
    Count();
    TavraFileList snapshot;
    {
        std::lock_guard lock(ContentsMutex);
        snapshot = Contents;
    }
    const int32_t n = snapshot.UBound();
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

    // The plain items by the path they recorded. Positions holding the same path (AddItem takes
    // duplicates) are chained through samePath, so that they stay or go together. A plain item
    // whose recorded file the listing finds with a stat exists and lies here: LookUp would find
    // it by one stat of that same file, which the listing has just made.
    QHash<QByteArray, int32_t> byPath;  // recorded path -> last position holding it
    std::vector<int32_t> samePath(size_t(n) + 1, 0);
    std::vector<char> listed(size_t(n) + 1, 0);
    std::vector<int64_t> listedNs(size_t(n) + 1, 0);
    std::vector<int64_t> listedChangedNs(size_t(n) + 1, 0);
    std::vector<TavraFile::SeenKind> listedKind(size_t(n) + 1, TavraFile::SeenKind::Unknown);
    byPath.reserve(n);
    for (int32_t i = 1; i <= n; ++i) {
        const TavraFilePtr& item = snapshot.At(i);
        if (!item || typeid(*item) != typeid(TavraFile) || item->ShouldResolveAlias.load()) continue;
        const FolderItem recorded = item->RecordedItem();
        if (recorded.IsNull()) continue;
        int32_t& last = byPath[recorded.NativePathBytes()];
        samePath[size_t(i)] = last;
        last = i;
    }

    // The listing comes next: its stats answer for every plain item still there, so that the
    // merge costs one stat per file, as the first listing does. Only a new file's position
    // depends on the name order, so the listing comes unsorted and only new files are sorted.
    // Entries are matched in small batches: lookups one by one between the stats would each
    // wait for memory the stats have pushed out of the caches, while a batch of lookups waits
    // for its memory at once. Only entries no plain item recorded are kept, for the other items
    // and as new files.
    struct Listed {
        FolderItem item;
        int64_t modifiedNs;
        int64_t changedNs;
        bool hasStat;
        TavraFile::SeenKind kind;
    };
    std::vector<Listed> others;
    std::vector<Listed> batch;
    constexpr size_t kBatch = 256;
    batch.reserve(kBatch);
    const auto match = [&] {
        for (Listed& e : batch) {
            if (e.hasStat) {
                const auto at = byPath.constFind(e.item.NativePathBytes());
                if (at != byPath.cend()) {
                    for (int32_t i = at.value(); i > 0; i = samePath[size_t(i)]) {
                        listed[size_t(i)] = 1;
                        listedNs[size_t(i)] = e.modifiedNs;
                        listedChangedNs[size_t(i)] = e.changedNs;
                        listedKind[size_t(i)] = e.kind;
                    }
                    continue;
                }
            }
            others.push_back(std::move(e));
        }
        batch.clear();
    };
    TavraFolderLoaderPtr loader = GetLoader();
    if (!loader) loader = TavraFolderLoader::CreateDefault();
    try {
        const bool loaded = loader->LoadEntries(t_mergeFolder.item, false, [&](FolderItem::ListEntry& e, size_t) {
            if (e.item.IsNull()) return;
            batch.push_back(
                {std::move(e.item), e.info.modifiedNs, e.info.changedNs, e.hasStat, TavraFile::KindOf(e.info)});
            if (batch.size() == kBatch) match();
        });
        match();
        if (!loaded) {
            others.clear();
            std::fill(listed.begin(), listed.end(), 0);
        }
    } catch (...) {
        // Items that are gone still go: each item looks for itself, as without a listing.
        for (int32_t i = n; i >= 1; --i) {
            const TavraFilePtr& item = snapshot.At(i);
            if (!item) break;
            const TavraFile::Presence p = item->LookUp();
            if (!p.exists || !(liesDirectlyIn(t_mergeFolder.item, p) || IsChild(*item))) drop.push_back(item.get());
        }
        applyDrops();
        throw;
    }
    QHash<QByteArray, int32_t> otherByPath;  // path -> index in others
    otherByPath.reserve(qsizetype(others.size()));
    for (size_t i = 0; i < others.size(); ++i) otherByPath.insert(others[i].item.NativePathBytes(), int32_t(i));
    std::vector<char> claimed(others.size(), 0);

    // Keep pass, from the last item down: items that are gone, no longer lie here or are
    // listed no more (hidden, filtered) go.
    kept.reserve(size_t(n));
    try {
        for (int32_t i = n; i >= 1; --i) {
            const TavraFilePtr& item = snapshot.At(i);
            if (!item) throw NilObjectException(QStringLiteral("TavraFolder: no item at ") + QString::number(i));
            if (listed[size_t(i)]) {
                kept.push_back({item, true, listedNs[size_t(i)], listedChangedNs[size_t(i)], listedKind[size_t(i)]});
                continue;
            }
            // One look gives the item, its stat and whether it exists. An item named directly
            // in this folder passes the child test on that same stat; only other items are put
            // to IsChild (kinds of folder that also hold items from elsewhere answer there).
            const TavraFile::Presence p = item->LookUp();
            if (!p.exists || !(liesDirectlyIn(t_mergeFolder.item, p) || IsChild(*item))) {
                drop.push_back(item.get());
                continue;
            }
            // Listed: among the kept entries, or the file of a plain item the listing found.
            const QByteArray& path = p.item.NativePathBytes();
            const auto other = otherByPath.constFind(path);
            if (other != otherByPath.cend()) {
                claimed[size_t(other.value())] = 1;
            } else {
                const auto plain = byPath.constFind(path);
                if (plain == byPath.cend() || !listed[size_t(plain.value())]) {
                    drop.push_back(item.get());
                    continue;
                }
            }
            kept.push_back({item, false, 0});
        }
    } catch (...) {
        applyDrops();
        throw;
    }

    // New files, in name order, appended after the kept items in one change of Contents.
    std::vector<const Listed*> fresh;
    for (size_t i = 0; i < others.size(); ++i)
        if (!claimed[i]) fresh.push_back(&others[i]);
    // Entries with stats came from the unsorted listing; another kind's Load answered in its
    // own order, which stays.
    if (fresh.size() > 1 && fresh.front()->hasStat) {
        std::vector<FolderItem> names;
        names.reserve(fresh.size());
        for (const Listed* e : fresh) names.push_back(e->item);
        FolderItem::SortByName(names);
        std::vector<const Listed*> ordered;
        ordered.reserve(fresh.size());
        for (const FolderItem& name : names) ordered.push_back(&others[size_t(otherByPath.value(name.NativePathBytes()))]);
        fresh = std::move(ordered);
    }
    std::vector<TavraFilePtr> added;
    added.reserve(fresh.size());
    for (const Listed* e : fresh) {
        if (!e->hasStat) {
            added.push_back(TavraFile::New(e->item));
            continue;
        }
        // The listing's paths share blocks: a new item takes a copy of its own, so that it does
        // not keep a block of paths of the listing alive. It records the listing's time of its
        // file, the part of the stat an item keeps.
        const QByteArray& path = e->item.NativePathBytes();
        FolderItem::Stat info;
        info.modifiedNs = e->modifiedNs;
        info.changedNs = e->changedNs;
        info.alias = e->kind == TavraFile::SeenKind::Link;
        info.directory = e->kind == TavraFile::SeenKind::Folder;
        added.push_back(TavraFile::New(FolderItem::FromNativeBytes(QByteArray(path.constData(), path.size())), info));
    }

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
