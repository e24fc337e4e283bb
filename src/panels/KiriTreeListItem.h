#pragma once
// One row's object in a KiriTreeList: its text, icon, whether it can be expanded, whether it was
// expanded, and its children. Items are shared (std::shared_ptr): a row holds its item, a parent
// item holds its children, and an item outlives its rows, so a branch collapsed and expanded again
// is rebuilt from the same objects. The base item's children are whatever a subclass put in Items;
// a subclass that finds its children somewhere (a folder) lists them in ChildItems.
// Main thread only, like the list.
#include <QIcon>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class KiriTreeListItem {
public:
    using List = std::vector<std::shared_ptr<KiriTreeListItem>>;

    KiriTreeListItem() = default;
    explicit KiriTreeListItem(const QString& text);
    virtual ~KiriTreeListItem();

    KiriTreeListItem(const KiriTreeListItem&) = delete;
    KiriTreeListItem& operator=(const KiriTreeListItem&) = delete;

    // The children, in row order: here Items itself (the same array, not a copy). The list reads
    // it when the item's row is expanded; a subclass may fill Items on the first call.
    virtual const List& ChildItems();

    // The children one at a time, for a view that shows only some rows of a large branch: what a
    // row needs is asked by its position, and a subclass that holds its children in a packed form
    // makes a child object only for ChildAt. ChildCount lists the children as ChildItems does (here
    // it asks ChildItems once); the others answer from that listing, by the positions of
    // ChildItems. Out of range: 0, an empty text, a null icon, false, null, -1.
    virtual int32_t ChildCount();
    virtual QString ChildText(int32_t index);
    virtual QIcon ChildIcon(int32_t index);
    virtual bool ChildHasChild(int32_t index);
    virtual std::shared_ptr<KiriTreeListItem> ChildAt(int32_t index);
    // Whether the child's object exists and is marked Expanded (no object is made to answer).
    virtual bool ChildExpanded(int32_t index);
    // The position of a child object made before, or -1.
    virtual int32_t IndexOfChild(const KiriTreeListItem* child);

    QString Text;
    // The row is an expandable folder row (with a disclosure arrow even before it has children).
    bool HasChild = false;
    // Set by the list when the row is expanded, cleared when that row is collapsed.
    bool Expanded = false;
    // Shown at the row's left; none when null. Rows of one kind share one icon (implicitly shared).
    QIcon Icon;

protected:
    List Items;

private:
    const KiriTreeListItem* ChildPointer(int32_t index) const;
};
