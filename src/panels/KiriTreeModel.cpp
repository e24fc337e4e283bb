/*
 * Presents a tree of items as a one-column Qt model, keeping a node just for rows that have needed
 * an object. An index holds its row and a pointer to the parent's node; NodeOf turns that into the
 * row's own node, making it on first need. A node's shown is the row count views have been told,
 * and the key in a children map must equal the child node's row. fetchMore lists a branch,
 * UpdateChildRows matches it to changed items, and ForgetChildRows returns it to the unlisted
 * state, with each change of count made between Qt's begin and end calls.
 */
#include "panels/KiriTreeModel.h"

#include <QIcon>

#include <exception>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "panels/KiriTreeListItem.h"

namespace {
const QString kTreeModelSender = QStringLiteral("KiriTreeModel");

// The invisible item above the top rows: its children are the top rows' items.
class TreeModelRootItem : public KiriTreeListItem {
public:
    // The row must lie within 0 to the current size, since the iterator arithmetic has no check of
    // its own; InsertItem clamps it first.
    void Insert(int32_t row, std::shared_ptr<KiriTreeListItem> item) {
        Items.insert(Items.begin() + row, std::move(item));
    }
    void Remove(int32_t row) { Items.erase(Items.begin() + row); }
};
}  // namespace

KiriTreeModel::KiriTreeModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {
    m_root->item = std::make_shared<TreeModelRootItem>();
    // The root counts as listed from the start. Left at -1, the first InsertItem would raise it to
    // 0 and the new row would not be reported.
    m_root->shown = 0;
}

KiriTreeModel::~KiriTreeModel() = default;

// ---- Top rows ----

int32_t KiriTreeModel::TopRowCount() const { return m_root->shown; }

void KiriTreeModel::InsertItem(int32_t row, std::shared_ptr<KiriTreeListItem> item) {
    if (!item) item = std::make_shared<KiriTreeListItem>(QStringLiteral("NewItem"));
    // Anything out of range goes to the end: with 3 rows, both -1 and 7 become 3.
    if (row < 0 || row > m_root->shown) row = m_root->shown;
    beginInsertRows(QModelIndex(), row, row);
    // Nodes of the rows at and after it move down one.
    std::unordered_map<int32_t, std::unique_ptr<Node>> moved;
    // Rebuilt in a second map, because changing keys in place could collide: for an insertion at 1
    // with nodes at 1 and 2, the first would move onto 2 while that is still taken. The nodes keep
    // their addresses, so the pointers held in indexes stay good.
    for (auto& [at, node] : m_root->children) {
        if (node->row >= row) ++node->row;
        moved.emplace(node->row, std::move(node));
    }
    m_root->children = std::move(moved);
    static_cast<TreeModelRootItem&>(*m_root->item).Insert(row, std::move(item));
    ++m_root->shown;
    // Runs after the item is in place, since NodeOf fetches it by position, and before
    // endInsertRows, so that the branch arrives together with its top row and needs no insertion
    // of its own.
    if (ListExpandedBranches) {
        Node* node = NodeOf(createIndex(row, 0, m_root.get()));
        if (node && node->item->HasChild && node->item->Expanded) List(*node);
    }
    endInsertRows();
}

void KiriTreeModel::RemoveTopRow(int32_t row) {
    if (row < 0 || row >= m_root->shown) return;
    beginRemoveRows(QModelIndex(), row, row);
    std::unordered_map<int32_t, std::unique_ptr<Node>> moved;
    for (auto& [at, node] : m_root->children) {
        // The removed row's node stays behind in the old map and is destroyed with its whole
        // subtree when that map is replaced below.
        if (node->row == row) continue;
        if (node->row > row) --node->row;
        moved.emplace(node->row, std::move(node));
    }
    m_root->children = std::move(moved);
    static_cast<TreeModelRootItem&>(*m_root->item).Remove(row);
    --m_root->shown;
    endRemoveRows();
}

// ---- Nodes ----

KiriTreeModel::Node* KiriTreeModel::ParentNodeOf(const QModelIndex& index) const {
    // This is the node of the row's parent, not of the row itself; for a top row it is m_root.
    // Nodes must therefore keep their address as long as indexes to their children are in use.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

// Gives m_root for an invalid index. A row without a node gets one here, unlisted, even though the
// method is const. The result is null when the item has no child at that position or ChildAt
// throws a std::exception, so callers test it.
KiriTreeModel::Node* KiriTreeModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return m_root.get();
    Node* parent = ParentNodeOf(index);
    const auto found = parent->children.find(index.row());
    if (found != parent->children.end()) return found->second.get();
    std::shared_ptr<KiriTreeListItem> item;
    try {
        item = parent->item->ChildAt(index.row());
    } catch (const std::exception& e) {
        ErrMng::LogError(kTreeModelSender, QString::fromUtf8(e.what()));
    }
    if (!item) return nullptr;
    auto node = std::make_unique<Node>();
    node->item = std::move(item);
    node->parent = parent;
    node->row = index.row();
    return parent->children.emplace(index.row(), std::move(node)).first->second.get();
}

// The root has no index of its own: Qt names the parent of the top rows by the invalid index.
QModelIndex KiriTreeModel::IndexOfNode(const Node* node) const {
    if (!node || node == m_root.get() || !node->parent) return QModelIndex();
    return createIndex(node->row, 0, node->parent);
}

// Sends no notices, so the caller must either report the rows itself or call it inside an
// insertion already begun. After a failure in BeforeListing or ChildCount the count is 0, which
// still means listed.
void KiriTreeModel::List(Node& node) const {
    node.shown = 0;
    if (!node.item->HasChild) return;
    try {
        // Comes before the count, because the callback may change which children the item has.
        if (BeforeListing) BeforeListing(*node.item);
        node.shown = node.item->ChildCount();
        node.item->Expanded = true;
        if (!ListExpandedBranches) return;
        // Depth first: each remembered branch is whole before the next row's.
        for (int32_t row = 0; row < node.shown; ++row) {
            // Asked by position, so that collapsed rows get no object: of 1,000 rows with 2
            // expanded, 2 nodes are made here.
            if (!node.item->ChildExpanded(row)) continue;
            Node* child = NodeOf(createIndex(row, 0, &node));
            // The nested call catches its own std::exceptions, so a branch that fails to list does
            // not keep the rows after it from being listed.
            if (child && child->item->HasChild && child->shown < 0) List(*child);
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kTreeModelSender, QString::fromUtf8(e.what()));
    }
}

// ---- Items ----

std::shared_ptr<KiriTreeListItem> KiriTreeModel::ItemOf(const QModelIndex& index) const {
    // An index of another model, such as a proxy's, carries an internal pointer that is no Node,
    // so it must be refused before the cast.
    if (!index.isValid() || index.model() != this) return nullptr;
    const Node* node = NodeOf(index);
    return node ? node->item : nullptr;
}

// The returned pointer is not a share of the item; a caller that keeps it longer than the row's
// node should take ItemOf instead.
KiriTreeListItem* KiriTreeModel::MadeItemOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    const Node* parent = ParentNodeOf(index);
    const auto found = parent->children.find(index.row());
    return found != parent->children.end() ? found->second->item.get() : nullptr;
}

// Searches the nodes made so far, so the cost grows with those and not with the rows shown.
// Sibling order follows the hash map: an item that stands at two rows may be found at either.
QModelIndex KiriTreeModel::IndexOf(const KiriTreeListItem* item) const {
    if (!item) return QModelIndex();
    std::vector<const Node*> stack{m_root.get()};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (node != m_root.get() && node->item.get() == item) return IndexOfNode(node);
        for (const auto& [row, child] : node->children) stack.push_back(child.get());
    }
    return QModelIndex();
}

std::vector<QModelIndex> KiriTreeModel::ListedRows() const {
    std::vector<QModelIndex> rows;
    std::vector<const Node*> stack{m_root.get()};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (node != m_root.get() && node->shown >= 0) rows.push_back(IndexOfNode(node));
        for (const auto& [row, child] : node->children) {
            // An unlisted node is not entered. One listed with 0 rows still counts, as its shown
            // is 0 and not -1.
            if (child->shown >= 0) stack.push_back(child.get());
        }
    }
    return rows;
}

bool KiriTreeModel::IsListed(const QModelIndex& index) const {
    // Looking may make the row's node. The invalid index stands for the top level, which is listed
    // at all times.
    const Node* node = index.isValid() ? NodeOf(index) : m_root.get();
    return node && node->shown >= 0;
}

void KiriTreeModel::ForgetChildRows(const QModelIndex& index) {
    Node* node = index.isValid() ? NodeOf(index) : nullptr;
    if (!node || node->shown < 0) return;
    // Qt needs a last row not below the first, so a listed row with no children skips the notice:
    // its range would be 0 to -1.
    if (node->shown > 0) {
        beginRemoveRows(index, 0, node->shown - 1);
        // Reset before endRemoveRows, so that whoever hears of the removal already finds rowCount
        // at 0.
        node->shown = -1;
        node->children.clear();
        endRemoveRows();
    }
    node->shown = -1;
    node->children.clear();
}

// Matches rows by item object, not by text: a child replaced by a new object of the same name
// counts as gone. The outcome is told as one layout change, which lets persistent indexes move
// instead of being dropped.
void KiriTreeModel::UpdateChildRows(const QModelIndex& index) {
    Node* node = index.isValid() ? NodeOf(index) : nullptr;
    if (!node || node->shown < 0) return;
    try {
        // Rows held (selected, expanded in a view) get their objects now, to be found afterwards.
        for (const QModelIndex& p : persistentIndexList()) {
            // Must precede ChildCount, which may list the children anew; an old row number would
            // then fetch whichever child stands there now.
            if (ParentNodeOf(p) == node) NodeOf(p);
        }
        // Where each node's item is now, worked out before anyone is told: the handlers of the
        // notice may look at rows, and make nodes, by the item's new children.
        const int32_t count = node->item->HasChild ? node->item->ChildCount() : 0;
        std::unordered_map<const Node*, int32_t> newRow;
        std::unordered_map<int32_t, Node*> byOldRow;
        std::vector<bool> taken(size_t(count), false);
        for (const auto& [row, child] : node->children) {
            byOldRow.emplace(row, child.get());
            const int32_t at = node->item->IndexOfChild(child->item.get());
            // If one item has two nodes, IndexOfChild gives both the same position; the first
            // visited takes it and the other counts as gone, since two nodes cannot share a key.
            // Example: with nodes A at 0 and C at 2, new children X, A, C give A row 1 and C row
            // 2.
            const bool free = at >= 0 && at < count && !taken[size_t(at)];
            if (free) taken[size_t(at)] = true;
            newRow.emplace(child.get(), free ? at : -1);
        }
        // Makes canFetchMore and fetchMore refuse while handlers run; the catch below clears it
        // too, or no row could be expanded after a failure.
        m_changingLayout = true;
        emit layoutAboutToBeChanged({QPersistentModelIndex(index)});
        std::unordered_map<int32_t, std::unique_ptr<Node>> kept;
        // Keeps dropped nodes alive until the notices are over, as persistent indexes still point
        // at them and the walk below reads them.
        std::vector<std::unique_ptr<Node>> gone;
        for (auto& [row, child] : node->children) {
            const auto found = newRow.find(child.get());
            // A node missing from newRow was made by a handler of the notice just sent; it has no
            // worked-out place and is dropped.
            if (found == newRow.end() || found->second < 0) {
                gone.push_back(std::move(child));
                continue;
            }
            child->row = found->second;
            kept.emplace(found->second, std::move(child));
        }
        // Compares the address as well as the row: a dropped node still has its old row number,
        // which a kept node may now occupy.
        const auto isKept = [&kept](const Node* n) {
            const auto found = kept.find(n->row);
            return found != kept.end() && found->second.get() == n;
        };
        // Persistent indexes follow their rows: to the kept rows' new places, nowhere for rows
        // gone and everything below them.
        QModelIndexList from, to;
        for (const QModelIndex& p : persistentIndexList()) {
            const Node* above = ParentNodeOf(p);
            if (above == node) {
                // The index still has its old row, while child->row is already the new one, hence
                // the lookup by old row.
                const auto old = byOldRow.find(p.row());
                const Node* child = old != byOldRow.end() ? old->second : nullptr;
                from.push_back(p);
                to.push_back(child && isKept(child) ? createIndex(child->row, 0, node) : QModelIndex());
                continue;
            }
            const Node* step = above;
            while (step && step->parent && step->parent != node) step = step->parent;
            if (!step || step->parent != node || isKept(step)) continue;
            from.push_back(p);
            to.push_back(QModelIndex());
        }
        changePersistentIndexList(from, to);
        node->children = std::move(kept);
        // New children get no node; the count alone makes their rows exist.
        node->shown = count;
        emit layoutChanged({QPersistentModelIndex(index)});
        m_changingLayout = false;
    } catch (const std::exception& e) {
        m_changingLayout = false;
        ErrMng::LogError(kTreeModelSender, QString::fromUtf8(e.what()));
    }
}

// ---- The model ----

QModelIndex KiriTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return QModelIndex();
    Node* node = NodeOf(parent);
    // This also refuses an unlisted parent, whose shown of -1 is below every row.
    if (!node || row >= node->shown) return QModelIndex();
    return createIndex(row, 0, node);
}

QModelIndex KiriTreeModel::parent(const QModelIndex& index) const {
    return index.isValid() ? IndexOfNode(ParentNodeOf(index)) : QModelIndex();
}

int KiriTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's custom only column 0 has children; an invalid parent has column -1 and passes.
    if (parent.column() > 0) return 0;
    const Node* node = NodeOf(parent);
    // An unlisted row reports 0 here; that it can have rows is told by hasChildren and
    // canFetchMore.
    return node && node->shown > 0 ? node->shown : 0;
}

int KiriTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool KiriTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return m_root->shown > 0;
    Node* above = ParentNodeOf(parent);
    const auto node = above->children.find(parent.row());
    // A row without a node says what its parent knows of it, without an object of its own.
    if (node == above->children.end()) return above->item->ChildHasChild(parent.row());
    return node->second->item->HasChild;
}

bool KiriTreeModel::canFetchMore(const QModelIndex& parent) const {
    // hasChildren is asked before NodeOf, so that a row without children is answered without
    // making an object for it.
    if (m_changingLayout || !parent.isValid() || !hasChildren(parent)) return false;
    const Node* node = NodeOf(parent);
    return node && node->shown < 0;
}

void KiriTreeModel::fetchMore(const QModelIndex& parent) {
    if (m_changingLayout) return;
    Node* node = parent.isValid() ? NodeOf(parent) : nullptr;
    if (!node || node->shown >= 0) return;
    // Counted first, reported as one insertion: the view lays the rows out once.
    Node counted = Node();
    // The listing goes into a temporary node, so the real one stays at -1 until beginInsertRows
    // has been called with the final count.
    counted.item = node->item;
    List(counted);
    if (counted.shown <= 0) {
        // Marks an empty branch as listed; at -1, canFetchMore would go on offering it.
        node->shown = 0;
        return;
    }
    beginInsertRows(parent, 0, counted.shown - 1);
    node->shown = counted.shown;
    node->children = std::move(counted.children);
    // List set these parents to the temporary node, which ends with this call. Deeper nodes point
    // at their own parents, whose addresses have not changed.
    for (auto& [row, child] : node->children) child->parent = node;
    endInsertRows();
}

QVariant KiriTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    // Text and icon come from the parent's item by position, so painting a row makes no node for
    // it.
    KiriTreeListItem& parentItem = *ParentNodeOf(index)->item;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return parentItem.ChildText(index.row());
    case Qt::DecorationRole: {
        const QIcon icon = parentItem.ChildIcon(index.row());
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default: return QVariant();
    }
}

Qt::ItemFlags KiriTreeModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the view's empty area, which takes drops as well.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!hasChildren(index)) flags |= Qt::ItemNeverHasChildren;
    return flags;
}
