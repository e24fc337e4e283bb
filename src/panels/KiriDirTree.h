#pragma once
// The folder tree: the visible volumes at the top, their folders below, the selected folder for
// the window, and the reveal of a folder from its volume down.
//
// The tree follows the disk. Every expanded folder is watched through the program's one
// FolderWatcher; a change reported there (the watcher gathers bursts) lists that folder again and
// brings its rows in line: rows of entries that remain stay with their own expanded branches, gone
// rows leave, new ones go in at their places. Collapsing a row, or its row going, gives its watch
// back. A folder the watcher will not take (its cap is reached, or the kernel refused; the watcher
// logs that once) is checked by its modification time instead, when it is expanded again.
// The top rows follow the mounts the same way (the program's MountWatcher): a volume mounted gets
// its row at its place among the others, an unmounted one's row leaves with the rows below it, and
// the rows of the volumes that remain stay as they are.
// Main thread only.
#include <QByteArray>
#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "panels/KiriTreeList.h"

class FolderWatcher;
class KiriFolderTreeListItem;

class KiriDirTree : public KiriTreeList {
    Q_OBJECT
public:
    explicit KiriDirTree(QWidget* parent = nullptr);
    ~KiriDirTree() override;

    // Appends one top row per visible volume (rows already there stay); listFiles: files are
    // listed under the folders as well.
    void Init(bool listFiles);
    // Reveals and selects the row of the folder, expanding the rows from its volume down. When the
    // folder has no row (hidden on the way, gone, or its volume not shown) the selection is
    // cleared; rows expanded on the way stay expanded. A null folder changes nothing.
    void SetFolderItem(const FolderItem& folder);
    // The folder of the selected row, or the null item.
    FolderItem GetFolderItem() const;
    // Brings the top rows in line with the visible volumes now (what a change of the mounts does
    // once Init ran): rows of volumes that remain keep their items and expansion.
    void UpdateVolumeRows();

    // The folders this tree holds a watch on (for the checks of tests and the log).
    int32_t WatchedFolderCount() const { return int32_t(m_watched.size()); }

signals:
    // The selection changed (not while a drag hovers): the selected row's item, null for none.
    void Change(std::shared_ptr<KiriFolderTreeListItem> item);

protected:
    virtual void Event_Change();
    void Event_ExpandRow(const QModelIndex& index) override;
    void Event_CollapseRow(const QModelIndex& index) override;
    void Event_ListItem(KiriTreeListItem& item) override;

private:
    void OnFolderChanged(const FolderItem& folder, bool namesChanged);
    // Holds a watch on exactly the folders of the expanded rows shown.
    void SyncWatches();
    // The expanded rows shown that hold folder items, parents first.
    std::vector<QModelIndex> ExpandedFolderRows() const;
    std::shared_ptr<KiriFolderTreeListItem> FolderItemOfIndex(const QModelIndex& index) const;
    // The selected row when it is shown, else an invalid index.
    QModelIndex SelectedRow() const;

    QPointer<FolderWatcher> m_watcher;
    // What Init was given; the volume rows follow the mounts only once it ran.
    bool m_initialised = false;
    bool m_listFiles = false;
    // The folders watched, by path: whether the watcher took it (false: checked by time).
    QHash<QByteArray, bool> m_watched;
};
