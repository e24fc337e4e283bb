#pragma once
// The item of one volume or folder in the folder tree. Its children are the folder's entries that
// the user sees (no dot-names; folders only unless ShouldListFile), in the program's listing order
// (by name without regard to case, numbers in natural order). They are read on the first
// ChildItems and then held, so a collapsed branch comes back from the same objects; Relist reads
// the folder again and keeps the objects of the entries that remain, which is how the tree follows
// the disk without losing the expansion below those entries.
//
// Entries are made from what the listing already knows (directory, alias, regular): a child costs
// no stat of its own, and its 16-pixel icon is one shared per kind of entry.
// Main thread only (icons are QIcons).
#include <QIcon>

#include <cstdint>
#include <memory>

#include "framework/FolderItem.h"
#include "framework/Volumes.h"
#include "panels/KiriTreeListItem.h"

class KiriFolderTreeListItem : public KiriTreeListItem {
public:
    // The item of a volume or folder; a null folder stands for the user's home folder. Asks the
    // file system once whether it is a directory.
    explicit KiriFolderTreeListItem(const FolderItem& folder);
    // The item of an entry whose kind a listing told (no stat).
    KiriFolderTreeListItem(const FolderItem& folder, const FolderItem::Stat& kind);
    ~KiriFolderTreeListItem() override;

    // The row of a mounted volume: its name as the user knows it and a drive icon.
    static std::shared_ptr<KiriFolderTreeListItem> ForVolume(const VolumeInfo& volume);
    // A chain of items from the folder's volume down to the folder, each marked Expanded (each
    // holding the next as its one child until it is listed); answers the deepest.
    static std::shared_ptr<KiriFolderTreeListItem> CreateForFolder(const FolderItem& folder);

    // The children, listed on the first call and held.
    const List& ChildItems() override;
    // Reads the folder again: children whose entries remain stay the same objects, gone ones are
    // dropped, new ones put in at their places. True when the children changed. Also what the
    // first listing does.
    bool Relist();

    // TargetFolder.
    FolderItem GetFolderItem() const { return TargetFolder; }
    bool IsLoaded() const { return m_isLoaded; }
    // The folder's modification time when it was last listed (0 before).
    int64_t ListedTimeNs() const { return m_listedTimeNs; }
    // The folder's time moved since it was listed: what is checked where no watcher reports.
    bool ChangedSinceListed() const;

    // Files are listed as well as folders; children take the value of their parent.
    bool ShouldListFile = true;

protected:
    // The child for one listed entry, or null when it is not shown (hidden, or a file while only
    // folders are listed).
    virtual std::shared_ptr<KiriFolderTreeListItem> NewChild(const FolderItem::ListEntry& entry);
    // The first child whose folder has that name (compared as the framework compares texts).
    std::shared_ptr<KiriFolderTreeListItem> ChildForFolderItemName(const QString& name) const;

    FolderItem TargetFolder;

private:
    static QIcon GetIcon(const FolderItem& entry, const FolderItem::Stat& kind);

    bool m_isLoaded = false;
    int64_t m_listedTimeNs = 0;
};
