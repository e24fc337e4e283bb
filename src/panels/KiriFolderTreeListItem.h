#pragma once
// The item of one volume or folder in the folder tree. Its children are the folder's entries that
// the user sees (no dot-names; folders only unless ShouldListFile), in the program's listing order
// (by name without regard to case, numbers in natural order). They are read on the first
// ChildItems and then held, so a collapsed branch comes back from the same objects; Relist reads
// the folder again and keeps the objects of the entries that remain, which is how the tree follows
// the disk without losing the expansion below those entries.
//
// Entries are made from what the listing already knows (directory, alias, regular): a child costs
// no stat of its own, and its 16-pixel icon is one shared per kind of entry. The listing is held
// packed (KiriFolderTreeChildren); a child's object is made when it is first asked for (ChildAt)
// and then kept, and ChildItems makes them all.
// Main thread only (icons are QIcons).
#include <QIcon>

#include <cstdint>
#include <memory>

#include <QHash>

#include "framework/FolderItem.h"
#include "framework/Volumes.h"
#include "panels/KiriFolderTreeChildren.h"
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
    int32_t ChildCount() override;
    QString ChildText(int32_t index) override;
    QIcon ChildIcon(int32_t index) override;
    bool ChildHasChild(int32_t index) override;
    std::shared_ptr<KiriTreeListItem> ChildAt(int32_t index) override;
    bool ChildExpanded(int32_t index) override;
    int32_t IndexOfChild(const KiriTreeListItem* child) override;
    // Reads the folder again: children whose entries remain stay the same objects, gone ones are
    // dropped, new ones put in at their places. True when the children changed. Also what the
    // first listing does.
    bool Relist();

    // The position among the children of the entry that is `entry` (found by its name, no object
    // made), or -1.
    int32_t IndexOfEntry(const FolderItem& entry);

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
    // The object of one shown entry (not hidden, and a folder unless files are listed), made the
    // first time the entry is asked for.
    virtual std::shared_ptr<KiriFolderTreeListItem> NewChild(const FolderItem::ListEntry& entry);
    // The first child whose folder has that name (compared as the framework compares texts).
    std::shared_ptr<KiriFolderTreeListItem> ChildForFolderItemName(const QString& name) const;

    FolderItem TargetFolder;

private:
    static QIcon GetIcon(const FolderItem& entry, const FolderItem::Stat& kind);
    bool InRange(int32_t index);
    // Every child's object in Items, made where none was.
    void MakeAllChildren();
    std::shared_ptr<KiriFolderTreeListItem> MakeChild(int32_t index);

    // The shown entries as last listed; objects made for some of them, by position, until
    // ChildItems makes them all (then Items holds every one and m_allMade is set).
    KiriFolderTreeChildren m_children;
    QHash<int32_t, std::shared_ptr<KiriFolderTreeListItem>> m_made;
    bool m_allMade = false;

    bool m_isLoaded = false;
    int64_t m_listedTimeNs = 0;
};
