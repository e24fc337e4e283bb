#pragma once
// The rows of a tree list as a model over its items, one row per child position, for a view that
// makes nothing per row it does not show: a folder of 100,000 files is one count for the view and
// a text and an icon for each row painted, asked of the parent item by position
// (KiriTreeListItem::ChildText and the rest). An item object is made only for a row that needs
// one: one that is expanded, or whose item someone asks for (ItemOf).
//
// The model keeps a node for every row that has been a parent or was asked for its item, holding
// that item; an index points at its parent's node and carries its position. A row's children are
// listed when the view first expands it (fetchMore: one insertion for all of them) and held until
// ForgetChildRows; rows below whose items are marked Expanded go in already listed with them
// (ListExpandedBranches), so a remembered branch comes back in that one insertion.
// Main thread only.
#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class KiriTreeListItem;

class KiriTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit KiriTreeModel(QObject* parent = nullptr);
    ~KiriTreeModel() override;

    // Asked with each item whose children are about to be listed (a folder may read itself again).
    std::function<void(KiriTreeListItem&)> BeforeListing;
    // Listing a row lists, in the same insertion, the rows below it whose items are Expanded.
    bool ListExpandedBranches = false;

    // A top row for the item at `row` (-1: at the end); a null item becomes a plain "NewItem".
    void InsertItem(int32_t row, std::shared_ptr<KiriTreeListItem> item);
    void AddItem(std::shared_ptr<KiriTreeListItem> item) { InsertItem(-1, std::move(item)); }
    // Takes a top row out, with everything below it.
    void RemoveTopRow(int32_t row);
    int32_t TopRowCount() const;

    // The item of a row, made now when it was not; null for an invalid index or a row without one.
    std::shared_ptr<KiriTreeListItem> ItemOf(const QModelIndex& index) const;
    // The item of a row when its object exists already (no object is made), else null.
    KiriTreeListItem* MadeItemOf(const QModelIndex& index) const;
    // The row of an item, when that item's row has been a parent or its object was asked for
    // through ItemOf (other rows have no object to find); invalid otherwise.
    QModelIndex IndexOf(const KiriTreeListItem* item) const;
    // The rows whose children are listed, parents first.
    std::vector<QModelIndex> ListedRows() const;
    bool IsListed(const QModelIndex& index) const;
    // The rows under `index` go (one removal); its item keeps its children. The next expansion
    // lists them again.
    void ForgetChildRows(const QModelIndex& index);
    // The rows under `index` brought in line with its item's children after they changed. Rows
    // whose item objects remain keep their indexes (persistent ones move with them), and with them
    // their branches, their expansion in views and the selection; rows of items gone leave. Rows
    // someone holds a persistent index to are given objects first, so that they can be followed.
    // Nothing for a row not listed.
    void UpdateChildRows(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        std::shared_ptr<KiriTreeListItem> item;
        Node* parent = nullptr;
        int32_t row = 0;
        // The rows reported under this one; -1 while they are not listed.
        int32_t shown = -1;
        // Nodes of the rows below that have been parents or were asked for their items.
        std::unordered_map<int32_t, std::unique_ptr<Node>> children;
    };

    Node* NodeOf(const QModelIndex& index) const;
    Node* ParentNodeOf(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const Node* node) const;
    // Lists the node's rows (and, with ListExpandedBranches, its Expanded branches) silently.
    void List(Node& node) const;

    std::unique_ptr<Node> m_root;
    // Inside UpdateChildRows' notices: nothing is listed (no insertion nested in a layout change).
    bool m_changingLayout = false;
};
