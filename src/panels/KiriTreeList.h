#pragma once
// A one-column tree list whose rows carry item objects (KiriTreeListItem) instead of texts.
// Adding an item adds its row: an expandable folder row when the item HasChild, a plain row
// otherwise, with the item's text and icon. Expanding a row (by the user, by code, or by a drag
// resting on it, which SpringListBox springs open) marks its item Expanded, lists its children
// and puts their rows under it in one insertion, so the view lays out once however many children
// there are. Collapsing marks the item collapsed and removes the rows below it; the items stay (a
// parent item holds its children), so the next expansion shows the same objects in the same order.
//
// The rows are a model over the items (KiriTreeModel): nothing is made per row that is not
// shown, and a row's item object is made only when someone asks for it (ItemOfIndex, a
// selection, an expansion). A folder of 100,000 files costs its listing and little more.
//
// With SaveExpanded, a row added for an item whose Expanded is still set is expanded at once, its
// children before its next sibling, so a branch comes back as it was left.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/SpringListBox.h"

class KiriTreeListItem;
class KiriTreeModel;
class QShowEvent;

class KiriTreeList : public SpringListBox {
    Q_OBJECT
public:
    explicit KiriTreeList(QWidget* parent = nullptr);
    ~KiriTreeList() override;

    // Rows of items still marked Expanded come back expanded (read whenever rows are listed).
    bool SaveExpanded = false;

    // Adds the row of the item at the end of the top level. A null item becomes a plain "NewItem".
    void AddItem(std::shared_ptr<KiriTreeListItem> item);
    // The same at a top-level position (-1: at the end).
    void InsertItem(int32_t topRow, std::shared_ptr<KiriTreeListItem> item);
    // Takes a top-level row out with everything below it.
    void RemoveTopRow(int32_t topRow);
    // A plain row: a new item with that text.
    void AddRow(const QString& text);
    // An expandable row whose new item has no children: expanding it adds nothing.
    void AddFolder(const QString& text);

    int32_t TopRowCount() const;
    QModelIndex TopRow(int32_t topRow) const;
    // The item of a visible row (rows counted as SpringListBox counts them); null when the row is
    // out of range or carries no item.
    std::shared_ptr<KiriTreeListItem> GetItemForRow(int32_t row) const;
    // The item a row carries (made now if it was not), or null.
    std::shared_ptr<KiriTreeListItem> ItemOfIndex(const QModelIndex& index) const;
    // The same without making one: null for rows whose objects were never asked for.
    KiriTreeListItem* MadeItemOfIndex(const QModelIndex& index) const;
    // The shown row of an item (below expanded rows only), or an invalid index.
    QModelIndex IndexForItem(const KiriTreeListItem* item) const;
    KiriTreeModel& TreeModel() const { return *m_model; }

    // Expands a row with its children listed now (as the view would on a click), even before the
    // view has laid itself out.
    void ExpandRow(const QModelIndex& index);
    // Brings an expanded row's children in line with its item's children now: rows whose items
    // are no longer among them go, rows of new items are inserted at their places, and rows of
    // the items that remain stay, with their own expanded branches and the selection. A row that
    // is not expanded is left alone.
    void UpdateChildRows(const QModelIndex& index);

signals:
    // Once, when the list is first shown.
    void Open();

protected:
    virtual void Event_Open();
    // The handlers of the view's expansion and collapse of a row (the user's, code's or a
    // spring's; not the rows a remembered branch opens); subclasses that override them call these
    // to keep the rows in step with the items.
    virtual void Event_ExpandRow(const QModelIndex& index);
    virtual void Event_CollapseRow(const QModelIndex& index);
    // Just before an item's children are listed for its rows.
    virtual void Event_ListItem(KiriTreeListItem& item);

    void showEvent(QShowEvent* event) override;

private:
    // Expands the rows below `index` whose items are Expanded and whose rows were listed with it.
    void ExpandRemembered(const QModelIndex& index);
    std::vector<std::shared_ptr<KiriTreeListItem>> SelectedItems() const;
    void OnExpanded(const QModelIndex& index);
    void OnCollapsed(const QModelIndex& index);

    KiriTreeModel* m_model = nullptr;
    // The list expands rows of remembered branches itself: not an expansion to report.
    bool m_expandingBuilt = false;
    bool m_opened = false;
};
