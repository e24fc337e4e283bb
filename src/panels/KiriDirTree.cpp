#include "panels/KiriDirTree.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/ErrMng.h"
#include "framework/Volumes.h"
#include "panels/KiriFolderTreeListItem.h"
#include "platform/FolderWatcher.h"
#include "platform/MountWatcher.h"

namespace {
const QString kDirTreeSender = QStringLiteral("KiriDirTree");

std::shared_ptr<KiriFolderTreeListItem> DirTreeFolderItemOf(const QTreeWidgetItem* row) {
    return std::dynamic_pointer_cast<KiriFolderTreeListItem>(KiriTreeList::ItemOfRow(row));
}

// The row among `rows` (count, row(i)) whose folder is `folder`, or null.
template <typename RowAt>
QTreeWidgetItem* DirTreeRowOfFolder(int count, RowAt rowAt, const FolderItem& folder) {
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* row = rowAt(i);
        const auto item = DirTreeFolderItemOf(row);
        if (item && item->GetFolderItem() == folder) return row;
    }
    return nullptr;
}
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
        if (it.value()) m_watcher->Unwatch(FolderItem::FromNativeBytes(it.key()));
    }
}

void KiriDirTree::Init(bool listFiles) {
    m_initialised = true;
    m_listFiles = listFiles;
    for (const VolumeInfo& volume : Volumes::List()) {
        if (!volume.visible || volume.root.IsNull()) continue;
        auto item = KiriFolderTreeListItem::ForVolume(volume);
        AddItem(item);
        item->ShouldListFile = listFiles;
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
    QTreeWidgetItem* match = nullptr;
    if (!path.empty() && path.back() == root) {
        path.pop_back();
        match = DirTreeRowOfFolder(topLevelItemCount(), [this](int i) { return topLevelItem(i); }, root);
        // Only the children of the row just expanded can hold the next folder down.
        while (match && !path.empty()) {
            if (!match->isExpanded()) match->setExpanded(true);
            const FolderItem target = path.back();
            path.pop_back();
            QTreeWidgetItem* parentRow = match;
            match = DirTreeRowOfFolder(parentRow->childCount(), [parentRow](int i) { return parentRow->child(i); },
                                       target);
        }
    }
    if (!match) {
        SetListIndex(-1);
        return;
    }
    SetListIndex(RowOfItem(match));
    scrollToItem(match);
}

FolderItem KiriDirTree::GetFolderItem() const {
    if (ListIndex() < 0) return FolderItem();
    const auto item = DirTreeFolderItemOf(ItemAtRow(ListIndex()));
    return item ? item->GetFolderItem() : FolderItem();
}

void KiriDirTree::Event_Change() {
    std::shared_ptr<KiriFolderTreeListItem> item;
    if (ListIndex() >= 0) item = DirTreeFolderItemOf(ItemAtRow(ListIndex()));
    emit Change(item);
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
        for (int i = topLevelItemCount() - 1; i >= 0; --i) {
            const auto item = DirTreeFolderItemOf(topLevelItem(i));
            if (!item) continue;
            const bool mounted = std::any_of(volumes.begin(), volumes.end(), [&item](const VolumeInfo& v) {
                return v.root == item->GetFolderItem();
            });
            if (mounted) continue;
            delete takeTopLevelItem(i);
            removed = true;
        }
        // The new ones go in before the first remaining row that comes after them in the mount
        // order, so rows that stay are never moved (moving a row would close its branch).
        int insertAt = 0;
        for (const VolumeInfo& volume : volumes) {
            while (insertAt < topLevelItemCount() && !DirTreeFolderItemOf(topLevelItem(insertAt))) ++insertAt;
            QTreeWidgetItem* row = insertAt < topLevelItemCount() ? topLevelItem(insertAt) : nullptr;
            const auto item = DirTreeFolderItemOf(row);
            if (item && item->GetFolderItem() == volume.root) {
                ++insertAt;
                continue;
            }
            const auto later = [&](const QTreeWidgetItem* other) {
                const auto otherItem = DirTreeFolderItemOf(other);
                return otherItem && otherItem->GetFolderItem() == volume.root;
            };
            bool elsewhere = false;
            for (int i = insertAt; i < topLevelItemCount() && !elsewhere; ++i) elsewhere = later(topLevelItem(i));
            // A remaining volume further down (the order of the mounts changed): it keeps its row.
            if (elsewhere) continue;
            auto added = KiriFolderTreeListItem::ForVolume(volume);
            AddItem(added);
            added->ShouldListFile = m_listFiles;
            if (QTreeWidgetItem* newRow = takeTopLevelItem(topLevelItemCount() - 1)) {
                insertTopLevelItem(insertAt, newRow);
            }
            ++insertAt;
        }
        if (removed) SyncWatches();
    } catch (const std::exception& e) {
        ErrMng::LogError(kDirTreeSender, QString::fromUtf8(e.what()));
    }
}

void KiriDirTree::Event_ExpandRow(QTreeWidgetItem* row) {
    // A folder nobody watched while it was closed (or ever, past the watcher's cap) is read again
    // when its time moved since it was listed.
    if (const auto item = DirTreeFolderItemOf(row); item && item->ChangedSinceListed()) item->Relist();
    KiriTreeList::Event_ExpandRow(row);
    SyncWatches();
}

void KiriDirTree::Event_CollapseRow(QTreeWidgetItem* row) {
    KiriTreeList::Event_CollapseRow(row);
    SyncWatches();
}

void KiriDirTree::OnFolderChanged(const FolderItem& folder, bool namesChanged) {
    if (!namesChanged || !m_watched.value(folder.NativePathBytes(), false)) return;
    try {
        // The rows of that folder are picked first: bringing one in line takes away rows below it.
        // Rows of one folder never lie below each other (each step down makes the path longer).
        std::vector<QTreeWidgetItem*> rows;
        for (QTreeWidgetItem* row : ExpandedFolderRows()) {
            if (DirTreeFolderItemOf(row)->GetFolderItem() == folder) rows.push_back(row);
        }
        bool changed = false;
        for (QTreeWidgetItem* row : rows) {
            if (!DirTreeFolderItemOf(row)->Relist()) continue;
            UpdateChildRows(row);
            changed = true;
        }
        if (changed) SyncWatches();
    } catch (const std::exception& e) {
        ErrMng::LogError(kDirTreeSender, QString::fromUtf8(e.what()));
    }
}

std::vector<QTreeWidgetItem*> KiriDirTree::ExpandedFolderRows() const {
    std::vector<QTreeWidgetItem*> rows;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i) stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* row = stack.back();
        stack.pop_back();
        // Asking the view whether a row is open costs a lookup of the row's index: the item's own
        // mark (set whenever its row opens) spares it for the rows of closed folders and files.
        const KiriTreeListItem* item = ItemPointerOfRow(row);
        if (item ? !item->Expanded : row->flags().testFlag(Qt::ItemNeverHasChildren)) continue;
        if (!row->isExpanded()) continue;
        if (DirTreeFolderItemOf(row)) rows.push_back(row);
        for (int i = row->childCount() - 1; i >= 0; --i) stack.push_back(row->child(i));
    }
    return rows;
}

void KiriDirTree::SyncWatches() {
    if (!m_watcher) return;
    QHash<QByteArray, QTreeWidgetItem*> open;
    for (QTreeWidgetItem* row : ExpandedFolderRows()) {
        open.insert(DirTreeFolderItemOf(row)->GetFolderItem().NativePathBytes(), row);
    }
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (open.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()) m_watcher->Unwatch(FolderItem::FromNativeBytes(it.key()));
        it = m_watched.erase(it);
    }
    std::vector<std::shared_ptr<KiriFolderTreeListItem>> late;
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (m_watched.contains(it.key())) continue;
        switch (m_watcher->Watch(FolderItem::FromNativeBytes(it.key()))) {
        case FolderWatcher::WatchResult::Watched:
            m_watched.insert(it.key(), true);
            // Taken only now (the cap had refused it before): what changed meanwhile is read.
            if (auto item = DirTreeFolderItemOf(it.value()); item->ChangedSinceListed()) late.push_back(item);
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
        if (QTreeWidgetItem* row = RowForItem(item.get())) UpdateChildRows(row);
    }
}
