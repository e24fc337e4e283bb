// The change re-listing of TavraFolder: a fresh listing merged into Contents in place, so that
// the items still there stay the same objects (selection, thumbnails) in the same order.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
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
    // Keep pass: items that are gone or no longer lie here go. Positions are those of Contents
    // as it stands now; the removals are made in one pass once the listing is compared (or at
    // once, when something fails before that), so the merge stays linear.
    const int32_t n = Count();
    std::vector<char> drop(size_t(n) + 1, 0);
    QHash<QByteArray, int32_t> kept;
    kept.reserve(n);
    std::vector<int32_t> sameFile(size_t(n) + 1, 0);  // position -> next position of that file
    std::vector<FolderItem> fresh;
    try {
        // The folder's item for IsChild and the listing, found once.
        struct Scope {
            MergeFolder saved = t_mergeFolder;
            ~Scope() { t_mergeFolder = saved; }
        } scope;
        t_mergeFolder = {this, TrueFolderItem()};

        for (int32_t i = n; i >= 1; --i) {
            const TavraFilePtr item = GetContentsAtNum(i);
            if (!item) throw NilObjectException(QStringLiteral("TavraFolder: no item at ") + QString::number(i));
            // One look gives the item, its stat and whether it exists. An item named directly
            // in this folder passes the child test on that same stat; only other items are put
            // to IsChild (kinds of folder that also hold items from elsewhere answer there).
            const TavraFile::Presence p = item->LookUp();
            if (!p.exists || !(liesDirectlyIn(t_mergeFolder.item, p) || IsChild(*item))) {
                drop[size_t(i)] = 1;
                continue;
            }
            // AddItem takes duplicates: the entries of one file are chained, so that they stay
            // or go together.
            const QByteArray& path = p.item.NativePathBytes();
            const auto it = kept.find(path);
            if (it != kept.end()) {
                sameFile[size_t(i)] = it.value();
                it.value() = i;
            } else {
                kept.insert(path, i);
            }
        }

        TavraFolderLoaderPtr loader = GetLoader();
        if (!loader) loader = TavraFolderLoader::CreateDefault();
        const FolderItemList listed = loader->Load(t_mergeFolder.item);

        for (const FolderItem& f : listed) {
            if (f.IsNull()) continue;
            const auto it = kept.find(f.NativePathBytes());
            if (it != kept.end())
                kept.erase(it);
            else
                fresh.push_back(f);
        }
        // What is left of kept exists and lies here but is listed no more (hidden, filtered).
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            for (int32_t at = it.value(); at != 0; at = sameFile[size_t(at)]) drop[size_t(at)] = 1;
    } catch (...) {
        TavraFileList former;  // let go of after the mutex
        {
            std::lock_guard lock(ContentsMutex);
            former = DropPositionsLocked(drop);
        }
        throw;
    }

    // Remove, then append the new items (listing order), in one change of Contents.
    std::vector<TavraFilePtr> added;
    added.reserve(fresh.size());
    for (const FolderItem& f : fresh) added.push_back(TavraFile::New(f));
    TavraFileList former;  // let go of after the mutex
    {
        std::lock_guard lock(ContentsMutex);
        former = DropPositionsLocked(drop);
        Contents.Reserve(Contents.UBound() + int32_t(added.size()));
        for (TavraFilePtr& f : added) Contents.Append(std::move(f));
    }

    // Refresh: an item whose file changed drops its pictures and cell.
    const int32_t total = Count();
    for (int32_t i = 1; i <= total; ++i) {
        const TavraFilePtr item = GetContentsAtNum(i);
        if (!item) throw NilObjectException(QStringLiteral("TavraFolder: no item at ") + QString::number(i));
        item->Update();
    }

    OnFolderChanged();
    if (const std::function<void(TavraFolder&)> task = TaskOnChane) task(*this);
}
