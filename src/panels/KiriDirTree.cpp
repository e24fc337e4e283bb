#include "panels/KiriDirTree.h"

#include <QPersistentModelIndex>
#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/ErrMng.h"
#include "framework/Volumes.h"
#include "panels/KiriFolderTreeListItem.h"
#include "panels/KiriTreeModel.h"
#include "platform/FolderWatcher.h"
#include "platform/MountWatcher.h"

namespace {
const QString kDirTreeSender = QStringLiteral("KiriDirTree");
}  // namespace

KiriDirTree::KiriDirTree(QWidget* parent) : KiriTreeList(parent), m_watcher(&FolderWatcher::Shared()) {
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &SpringListBox::Change, this, [this] {
        try {
            Event_Change();
        } catch (const std::exception& e) {
            ErrMng::LogError(kDirTreeSender, QString::fromUtf8(e.what()));
        }
    });
    connect(m_watcher.data(), &FolderWatcher::FolderChanged, this, &KiriDirTree::OnFolderChanged);
    connect(&MountWatcher::Shared(), &MountWatcher::MountsChanged, this, [this] {
        if (m_initialised) UpdateVolumeRows();
    });
}

KiriDirTree::~KiriDirTree() {
    if (!m_watcher) return;
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) {
        if (it.value()) m_watcher->Unwatch(FolderItem::FromNativeBytes(it.key()), FolderWatcher::WatchEvents::Names);
    }
}

void KiriDirTree::Init(bool listFiles) {
    m_initialised = true;
    m_listFiles = listFiles;
    for (const VolumeInfo& volume : Volumes::List()) {
        if (!volume.visible || volume.root.IsNull()) continue;
        auto item = KiriFolderTreeListItem::ForVolume(volume);
        item->ShouldListFile = listFiles;
        AddItem(item);
    }
}

void KiriDirTree::SetFolderItem(const FolderItem& folder) {
    if (folder.IsNull()) return;
    // Every path walks up to "/", which on Linux is not where the user's volume starts: the walk
    // stops at the volume that holds the folder, whose row is a top row.
    const FolderItem root = Volumes::VolumeOf(folder).root;
    std::vector<FolderItem> path;  // from the folder up to the volume
    for (FolderItem f = folder; !f.IsNull(); f = f.Parent()) {
        path.push_back(f);
        if (f == root) break;
    }
    QModelIndex match;
    if (!path.empty() && path.back() == root) {
        path.pop_back();
        for (int32_t i = 0; i < TopRowCount() && !match.isValid(); ++i) {
            const auto item = FolderItemOfIndex(TopRow(i));
            if (item && item->GetFolderItem() == root) match = TopRow(i);
        }
        // Only the children of the row just expanded can hold the next folder down; it is found
        // by its name in the listing, without an object for each row passed over.
        while (match.isValid() && !path.empty()) {
            if (!isExpanded(match)) ExpandRow(match);
            const FolderItem target = path.back();
            path.pop_back();
            const auto parentItem = FolderItemOfIndex(match);
            const int32_t at = parentItem ? parentItem->IndexOfEntry(target) : -1;
            match = at >= 0 ? TreeModel().index(at, 0, match) : QModelIndex();
        }
    }
    if (!match.isValid()) {
        SetListIndex(-1);
        return;
    }
    SetListIndex(RowOfIndex(match));
    scrollTo(match);
}

FolderItem KiriDirTree::GetFolderItem() const {
    const auto item = FolderItemOfIndex(SelectedRow());
    return item ? item->GetFolderItem() : FolderItem();
}

void KiriDirTree::Event_Change() {
    std::shared_ptr<KiriFolderTreeListItem> item;
    if (const QModelIndex row = SelectedRow(); row.isValid()) item = FolderItemOfIndex(row);
    emit Change(item);
}

QModelIndex KiriDirTree::SelectedRow() const {
    // The selection itself, not its row number: counting rows walks every row above it.
    if (!selectionModel()) return QModelIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return QModelIndex();
    for (QModelIndex p = selected.first().parent(); p.isValid(); p = p.parent()) {
        if (!isExpanded(p)) return QModelIndex();
    }
    return selected.first();
}

std::shared_ptr<KiriFolderTreeListItem> KiriDirTree::FolderItemOfIndex(const QModelIndex& index) const {
    return std::dynamic_pointer_cast<KiriFolderTreeListItem>(ItemOfIndex(index));
}

// ---- Following the disk ----

void KiriDirTree::UpdateVolumeRows() {
    try {
        std::vector<VolumeInfo> volumes;
        for (VolumeInfo& volume : Volumes::List()) {
            if (volume.visible && !volume.root.IsNull()) volumes.push_back(std::move(volume));
        }
        // Rows of volumes gone leave first (their branches with them); only rows of volume items
        // are the tree's to manage.
        bool removed = false;
        for (int32_t i = TopRowCount() - 1; i >= 0; --i) {
            const auto item = FolderItemOfIndex(TopRow(i));
            if (!item) continue;
            const bool mounted = std::any_of(volumes.begin(), volumes.end(), [&item](const VolumeInfo& v) {
                return v.root == item->GetFolderItem();
            });
            if (mounted) continue;
            RemoveTopRow(i);
            removed = true;
        }
        // The new ones go in before the first remaining row that comes after them in the mount
        // order, so rows that stay are never moved (moving a row would close its branch).
        int32_t insertAt = 0;
        for (const VolumeInfo& volume : volumes) {
            while (insertAt < TopRowCount() && !FolderItemOfIndex(TopRow(insertAt))) ++insertAt;
            const auto item = insertAt < TopRowCount() ? FolderItemOfIndex(TopRow(insertAt)) : nullptr;
            if (item && item->GetFolderItem() == volume.root) {
                ++insertAt;
                continue;
            }
            bool elsewhere = false;
            for (int32_t i = insertAt; i < TopRowCount() && !elsewhere; ++i) {
                const auto other = FolderItemOfIndex(TopRow(i));
                elsewhere = other && other->GetFolderItem() == volume.root;
            }
            // A remaining volume further down (the order of the mounts changed): it keeps its row.
            if (elsewhere) continue;
            auto added = KiriFolderTreeListItem::ForVolume(volume);
            added->ShouldListFile = m_listFiles;
            InsertItem(insertAt, added);
            ++insertAt;
        }
        if (removed) SyncWatches();
    } catch (const std::exception& e) {
        ErrMng::LogError(kDirTreeSender, QString::fromUtf8(e.what()));
    }
}

void KiriDirTree::Event_ListItem(KiriTreeListItem& item) {
    // A folder nobody watched while it was closed (or ever, past the watcher's cap) is read again
    // when its time moved since it was listed.
    if (auto* folder = dynamic_cast<KiriFolderTreeListItem*>(&item); folder && folder->ChangedSinceListed()) {
        folder->Relist();
    }
    KiriTreeList::Event_ListItem(item);
}

void KiriDirTree::Event_ExpandRow(const QModelIndex& index) {
    KiriTreeList::Event_ExpandRow(index);
    SyncWatches();
}

void KiriDirTree::Event_CollapseRow(const QModelIndex& index) {
    KiriTreeList::Event_CollapseRow(index);
    SyncWatches();
}

void KiriDirTree::OnFolderChanged(const FolderItem& folder, bool namesChanged) {
    if (!namesChanged || !m_watched.value(folder.NativePathBytes(), false)) return;
    try {
        // The rows of that folder are picked first: bringing one in line takes away rows below it.
        // Rows of one folder never lie below each other (each step down makes the path longer).
        std::vector<QPersistentModelIndex> rows;
        for (const QModelIndex& row : ExpandedFolderRows()) {
            if (FolderItemOfIndex(row)->GetFolderItem() == folder) rows.emplace_back(row);
        }
        bool changed = false;
        for (const QPersistentModelIndex& row : rows) {
            if (!row.isValid() || !FolderItemOfIndex(row)->Relist()) continue;
            UpdateChildRows(row);
            changed = true;
        }
        if (changed) SyncWatches();
    } catch (const std::exception& e) {
        ErrMng::LogError(kDirTreeSender, QString::fromUtf8(e.what()));
    }
}

std::vector<QModelIndex> KiriDirTree::ExpandedFolderRows() const {
    // Only rows that were listed can be open, and the model knows those without a walk over the
    // rows (a folder of 100,000 files is one of them, not 100,000).
    const auto shown = [this](const QModelIndex& row) {
        for (QModelIndex p = row.parent(); p.isValid(); p = p.parent()) {
            if (!isExpanded(p)) return false;
        }
        return true;
    };
    std::vector<QModelIndex> rows;
    for (const QModelIndex& row : TreeModel().ListedRows()) {
        if (isExpanded(row) && shown(row) && FolderItemOfIndex(row)) rows.push_back(row);
    }
    return rows;
}

void KiriDirTree::SyncWatches() {
    if (!m_watcher) return;
    QHash<QByteArray, QModelIndex> open;
    for (const QModelIndex& row : ExpandedFolderRows()) {
        open.insert(FolderItemOfIndex(row)->GetFolderItem().NativePathBytes(), row);
    }
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (open.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()) m_watcher->Unwatch(FolderItem::FromNativeBytes(it.key()), FolderWatcher::WatchEvents::Names);
        it = m_watched.erase(it);
    }
    std::vector<std::shared_ptr<KiriFolderTreeListItem>> late;
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (m_watched.contains(it.key())) continue;
        switch (m_watcher->Watch(FolderItem::FromNativeBytes(it.key()), FolderWatcher::WatchEvents::Names)) {
        case FolderWatcher::WatchResult::Watched:
            m_watched.insert(it.key(), true);
            // Taken only now (the cap had refused it before): what changed meanwhile is read.
            if (auto item = FolderItemOfIndex(it.value()); item->ChangedSinceListed()) late.push_back(item);
            break;
        case FolderWatcher::WatchResult::Failed:
            // Not asked again while it stays open; its time is checked when it opens again.
            m_watched.insert(it.key(), false);
            break;
        case FolderWatcher::WatchResult::CapReached:
            // Asked again at the next change of the tree: a watch may have come free.
            break;
        }
    }
    // By item: bringing one row in line may take away rows below it.
    for (const auto& item : late) {
        if (!item->Relist()) continue;
        if (const QModelIndex row = IndexForItem(item.get()); row.isValid()) UpdateChildRows(row);
    }
}
