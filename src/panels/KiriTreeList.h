#pragma once
// A one-column tree list whose rows carry item objects (KiriTreeListItem) instead of texts.
// Adding an item adds its row: an expandable folder row when the item HasChild, a plain row
// otherwise, with the item's text and icon. Expanding a row (by the user, by code, or by a drag
// resting on it, which SpringListBox springs open) marks its item Expanded, asks it for its
// ChildItems and puts one row per child directly under it, all in one insertion, so the view lays
// out once however many children there are. Collapsing marks the item collapsed and removes the
// rows below it; the items stay (a row holds its item, a parent item its children), so the next
// expansion shows the same objects in the same order.
//
// With SaveExpanded, a row added for an item whose Expanded is still set is expanded at once, its
// children before its next sibling, so a branch comes back as it was left.
//
// Rows and items meet only in the row objects: the list keeps no table of its items. Rows put in
// through QTreeWidget directly carry no item (GetItemForRow answers null for them).
// Main thread only.
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/SpringListBox.h"

class KiriTreeListItem;
class QShowEvent;

class KiriTreeList : public SpringListBox {
    Q_OBJECT
public:
    explicit KiriTreeList(QWidget* parent = nullptr);
    ~KiriTreeList() override;

    // Set before rows are added: rows of items still marked Expanded come back expanded.
    bool SaveExpanded = false;

    // Adds the row of the item: at the end of the top level, or, while a row is being expanded,
    // under that row (in the expansion's one insertion). A null item becomes a plain "NewItem".
    void AddItem(std::shared_ptr<KiriTreeListItem> item);
    // A plain row: a new item with that text.
    void AddRow(const QString& text);
    // An expandable row whose new item has no children: expanding it adds nothing.
    void AddFolder(const QString& text);

    // The item of a visible row (rows counted as SpringListBox counts them); null when the row is
    // out of range or carries no item.
    std::shared_ptr<KiriTreeListItem> GetItemForRow(int32_t row) const;
    // The item a row carries, or null.
    static std::shared_ptr<KiriTreeListItem> ItemOfRow(const QTreeWidgetItem* row);
    // The same without taking a share: for walks over many rows.
    static KiriTreeListItem* ItemPointerOfRow(const QTreeWidgetItem* row);
    // The shown row of an item (below expanded rows only), or null. Walks the shown rows.
    QTreeWidgetItem* RowForItem(const KiriTreeListItem* item) const;

    // Brings an expanded row's children in line with its item's ChildItems now: rows whose items
    // are no longer among them go, rows of new items are inserted at their places (each run of new
    // neighbours in one insertion), and rows of the items that remain stay as they are, with their
    // own expanded branches and the selection. A row that is not expanded is left alone.
    void UpdateChildRows(QTreeWidgetItem* row);

signals:
    // Once, when the list is first shown.
    void Open();

protected:
    virtual void Event_Open();
    // The handlers of the view's expansion and collapse of a row; subclasses that override them
    // call these to keep the rows in step with the items.
    virtual void Event_ExpandRow(QTreeWidgetItem* row);
    virtual void Event_CollapseRow(QTreeWidgetItem* row);

    void showEvent(QShowEvent* event) override;

private:
    // The rows made while one row is being expanded, inserted together at its end.
    struct Batch {
        QTreeWidgetItem* parent = nullptr;
        QList<QTreeWidgetItem*> rows;
        // Rows built with their children already under them, to be shown expanded once inserted
        // (parents before their descendants).
        std::vector<QTreeWidgetItem*> expandAfterInsert;
    };

    QTreeWidgetItem* MakeRow(std::shared_ptr<KiriTreeListItem> item) const;
    // Builds the rows of the item's children into a batch for `parent`.
    void CollectChildRows(Batch& batch, KiriTreeListItem& item);
    void ExpandInserted(const std::vector<QTreeWidgetItem*>& rows);
    // UpdateChildRows: false when the change is too large or reorders rows (nothing done then).
    bool UpdateChildRowsInPlace(QTreeWidgetItem* row, const std::vector<std::shared_ptr<KiriTreeListItem>>& children);
    // Takes every row out and puts them back in the new order, the view's state with them.
    void RebuildChildRows(QTreeWidgetItem* row, const std::vector<std::shared_ptr<KiriTreeListItem>>& children);
    std::vector<std::shared_ptr<KiriTreeListItem>> SelectedItems() const;
    void OnItemExpanded(QTreeWidgetItem* row);
    void OnItemCollapsed(QTreeWidgetItem* row);

    std::vector<Batch*> m_batches;
    // The view expands rows whose children were built beforehand: not an expansion to fill.
    bool m_expandingBuilt = false;
    bool m_opened = false;
};
