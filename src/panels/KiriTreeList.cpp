#include "panels/KiriTreeList.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QSet>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVariant>

#include <exception>
#include <functional>
#include <utility>

#include "foundation/ErrMng.h"
#include "panels/KiriTreeListItem.h"

namespace {
const QString kTreeListSender = QStringLiteral("KiriTreeList");

// The row type of rows that carry an item; other rows are the plain widget's own. The row shows
// its item's text and icon as they are, without copies of its own: storing them per row is two
// variants and a table per row, which at 100,000 rows costs more than the rest of the row. Values
// set on the row itself (setText, setIcon) still come first.
class KiriTreeListRow : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    explicit KiriTreeListRow(std::shared_ptr<KiriTreeListItem> item)
        : QTreeWidgetItem(kType), item(std::move(item)) {}

    QVariant data(int column, int role) const override {
        QVariant own = QTreeWidgetItem::data(column, role);
        if (own.isValid() || column != 0 || !item) return own;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return item->Text;
        case Qt::DecorationRole: return item->Icon.isNull() ? QVariant() : QVariant(item->Icon);
        default: return own;
        }
    }

    std::shared_ptr<KiriTreeListItem> item;
};

// Keeps a batch on the list's stack for as long as rows are being collected into it.
class TreeListBatchScope {
public:
    template <typename Stack, typename Batch>
    TreeListBatchScope(Stack& stack, Batch* batch) : m_pop([&stack] { stack.pop_back(); }) {
        stack.push_back(batch);
    }
    ~TreeListBatchScope() { m_pop(); }

private:
    std::function<void()> m_pop;
};

// The row and its expanded descendants, parents first.
void TreeListExpandedRowsUnder(QTreeWidgetItem* row, std::vector<QTreeWidgetItem*>& out) {
    for (int i = 0; i < row->childCount(); ++i) {
        QTreeWidgetItem* child = row->child(i);
        if (!child->isExpanded()) continue;
        out.push_back(child);
        TreeListExpandedRowsUnder(child, out);
    }
}
}  // namespace

KiriTreeList::KiriTreeList(QWidget* parent) : SpringListBox(parent) {
    setColumnCount(1);
    // Every row is one line of text beside a 16-pixel icon: the view need not measure each row,
    // which keeps expansions of many thousands of rows fast.
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    connect(this, &QTreeWidget::itemExpanded, this, &KiriTreeList::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &KiriTreeList::OnItemCollapsed);
}

KiriTreeList::~KiriTreeList() = default;

// ---- Rows and items ----

std::shared_ptr<KiriTreeListItem> KiriTreeList::ItemOfRow(const QTreeWidgetItem* row) {
    if (!row || row->type() != KiriTreeListRow::kType) return nullptr;
    return static_cast<const KiriTreeListRow*>(row)->item;
}

KiriTreeListItem* KiriTreeList::ItemPointerOfRow(const QTreeWidgetItem* row) {
    if (!row || row->type() != KiriTreeListRow::kType) return nullptr;
    return static_cast<const KiriTreeListRow*>(row)->item.get();
}

std::shared_ptr<KiriTreeListItem> KiriTreeList::GetItemForRow(int32_t row) const {
    return ItemOfRow(ItemAtRow(row));
}

QTreeWidgetItem* KiriTreeList::RowForItem(const KiriTreeListItem* item) const {
    if (!item) return nullptr;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i) stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* row = stack.back();
        stack.pop_back();
        if (row->isHidden()) continue;
        if (ItemOfRow(row).get() == item) return row;
        if (!row->isExpanded()) continue;
        for (int i = row->childCount() - 1; i >= 0; --i) stack.push_back(row->child(i));
    }
    return nullptr;
}

QTreeWidgetItem* KiriTreeList::MakeRow(std::shared_ptr<KiriTreeListItem> item) const {
    KiriTreeListItem& it = *item;
    auto* row = new KiriTreeListRow(std::move(item));
    if (it.HasChild) {
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    } else {
        // The view skips asking plain rows for children when it lays them out.
        row->setFlags(row->flags() | Qt::ItemNeverHasChildren);
    }
    return row;
}

void KiriTreeList::AddItem(std::shared_ptr<KiriTreeListItem> item) {
    if (!item) item = std::make_shared<KiriTreeListItem>(QStringLiteral("NewItem"));
    const bool expandNow = SaveExpanded && item->Expanded && item->HasChild;
    QTreeWidgetItem* row = MakeRow(item);
    if (m_batches.empty()) {
        addTopLevelItem(row);
        if (expandNow) row->setExpanded(true);
        return;
    }
    Batch& batch = *m_batches.back();
    batch.rows.append(row);
    if (!expandNow) return;
    // The row is not in the view yet: its children go under it before it is inserted, and the
    // view is told to show it expanded afterwards.
    Batch inner;
    inner.parent = row;
    CollectChildRows(inner, *item);
    if (!inner.rows.isEmpty()) row->addChildren(inner.rows);
    batch.expandAfterInsert.push_back(row);
    batch.expandAfterInsert.insert(batch.expandAfterInsert.end(), inner.expandAfterInsert.begin(),
                                   inner.expandAfterInsert.end());
}

void KiriTreeList::AddRow(const QString& text) { AddItem(std::make_shared<KiriTreeListItem>(text)); }

void KiriTreeList::AddFolder(const QString& text) {
    auto item = std::make_shared<KiriTreeListItem>(text);
    item->HasChild = true;
    AddItem(std::move(item));
}

void KiriTreeList::CollectChildRows(Batch& batch, KiriTreeListItem& item) {
    item.Expanded = true;
    TreeListBatchScope scope(m_batches, &batch);
    for (const std::shared_ptr<KiriTreeListItem>& child : item.ChildItems()) AddItem(child);
}

void KiriTreeList::ExpandInserted(const std::vector<QTreeWidgetItem*>& rows) {
    QScopedValueRollback<bool> built(m_expandingBuilt, true);
    for (QTreeWidgetItem* row : rows) row->setExpanded(true);
}

// ---- Expansion and collapse ----

void KiriTreeList::OnItemExpanded(QTreeWidgetItem* row) {
    if (m_expandingBuilt) return;
    // The expansion comes from the view's own handling of a click, a key or a drag.
    try {
        Event_ExpandRow(row);
    } catch (const std::exception& e) {
        ErrMng::LogError(kTreeListSender, QString::fromUtf8(e.what()));
    }
}

void KiriTreeList::OnItemCollapsed(QTreeWidgetItem* row) {
    try {
        Event_CollapseRow(row);
    } catch (const std::exception& e) {
        ErrMng::LogError(kTreeListSender, QString::fromUtf8(e.what()));
    }
}

void KiriTreeList::Event_ExpandRow(QTreeWidgetItem* row) {
    const std::shared_ptr<KiriTreeListItem> item = ItemOfRow(row);
    if (!item) return;
    // Rows left under it from elsewhere would be shown twice.
    if (row->childCount() > 0) qDeleteAll(row->takeChildren());
    Batch batch;
    batch.parent = row;
    CollectChildRows(batch, *item);
    if (!batch.rows.isEmpty()) row->addChildren(batch.rows);
    ExpandInserted(batch.expandAfterInsert);
}

void KiriTreeList::Event_CollapseRow(QTreeWidgetItem* row) {
    const std::shared_ptr<KiriTreeListItem> item = ItemOfRow(row);
    if (!item) return;
    item->Expanded = false;
    // The rows go; their items stay with their parent item, their own flags as they were.
    if (row->childCount() > 0) qDeleteAll(row->takeChildren());
}

// ---- Following the items ----

std::vector<std::shared_ptr<KiriTreeListItem>> KiriTreeList::SelectedItems() const {
    std::vector<std::shared_ptr<KiriTreeListItem>> items;
    for (const QTreeWidgetItem* row : selectedItems()) items.push_back(ItemOfRow(row));
    return items;
}

void KiriTreeList::UpdateChildRows(QTreeWidgetItem* row) {
    const std::shared_ptr<KiriTreeListItem> item = ItemOfRow(row);
    if (!item || !row->isExpanded()) return;
    const KiriTreeListItem::List& children = item->ChildItems();
    // Rows shifting or going make the view report selection changes on the way; what counts is
    // whether the selected items differ at the end.
    const auto selectedBefore = SelectedItems();
    {
        const QSignalBlocker quiet(this);
        if (!UpdateChildRowsInPlace(row, children)) RebuildChildRows(row, children);
    }
    if (!IsOnDragOver() && SelectedItems() != selectedBefore) emit Change();
}

bool KiriTreeList::UpdateChildRowsInPlace(QTreeWidgetItem* row, const KiriTreeListItem::List& children) {
    QHash<const KiriTreeListItem*, QTreeWidgetItem*> rowOf;
    for (int i = 0; i < row->childCount(); ++i) {
        if (const auto it = ItemOfRow(row->child(i))) rowOf.insert(it.get(), row->child(i));
    }
    QSet<const KiriTreeListItem*> wanted;
    std::vector<QTreeWidgetItem*> keptInNewOrder;
    for (const auto& child : children) {
        if (!child) continue;
        wanted.insert(child.get());
        if (QTreeWidgetItem* kept = rowOf.value(child.get())) keptInNewOrder.push_back(kept);
    }
    std::vector<QTreeWidgetItem*> keptInRowOrder;
    int gone = 0;
    for (int i = 0; i < row->childCount(); ++i) {
        const auto it = ItemOfRow(row->child(i));
        if (!it) continue;
        if (wanted.contains(it.get())) keptInRowOrder.push_back(row->child(i));
        else ++gone;
    }
    // Each row taken out is one removal: many of them, or a new order, go the rebuilding way.
    constexpr int kFewRowsGone = 64;
    if (keptInRowOrder != keptInNewOrder || gone > kFewRowsGone) return false;

    for (int i = row->childCount() - 1; i >= 0 && gone > 0; --i) {
        const auto it = ItemOfRow(row->child(i));
        if (it && !wanted.contains(it.get())) {
            delete row->takeChild(i);
            --gone;
        }
    }
    int pos = 0;
    Batch run;
    run.parent = row;
    const auto insertRun = [&] {
        if (run.rows.isEmpty()) return;
        row->insertChildren(pos, run.rows);
        pos += int(run.rows.size());
        run.rows.clear();
        ExpandInserted(std::exchange(run.expandAfterInsert, {}));
    };
    for (const auto& child : children) {
        if (!child) continue;
        QTreeWidgetItem* kept = rowOf.value(child.get());
        if (!kept) {
            TreeListBatchScope scope(m_batches, &run);
            AddItem(child);
            continue;
        }
        insertRun();
        // Rows without items (put in by hand) keep their places between ours.
        while (pos < row->childCount() && row->child(pos) != kept) ++pos;
        ++pos;
    }
    insertRun();
    return true;
}

void KiriTreeList::RebuildChildRows(QTreeWidgetItem* row, const KiriTreeListItem::List& children) {
    const auto underRow = [row](const QTreeWidgetItem* r) {
        for (const QTreeWidgetItem* p = r->parent(); p; p = p->parent()) {
            if (p == row) return true;
        }
        return false;
    };
    // The view forgets the expansion and selection of rows taken out: note them to put back.
    std::vector<QTreeWidgetItem*> expanded;
    TreeListExpandedRowsUnder(row, expanded);
    QTreeWidgetItem* current = currentItem();
    const bool currentWasSelected = current && underRow(current) && current->isSelected();

    QHash<const KiriTreeListItem*, QTreeWidgetItem*> rowOf;
    const QList<QTreeWidgetItem*> taken = row->takeChildren();
    for (QTreeWidgetItem* r : taken) {
        if (const auto it = ItemOfRow(r)) rowOf.insert(it.get(), r);
    }
    QSet<QTreeWidgetItem*> kept;
    Batch batch;
    batch.parent = row;
    {
        TreeListBatchScope scope(m_batches, &batch);
        for (const auto& child : children) {
            if (!child) continue;
            QTreeWidgetItem* keptRow = rowOf.value(child.get());
            if (keptRow && !kept.contains(keptRow)) {
                batch.rows.append(keptRow);
                kept.insert(keptRow);
            } else {
                AddItem(child);
            }
        }
    }
    row->addChildren(batch.rows);
    std::vector<QTreeWidgetItem*> reopen;
    for (QTreeWidgetItem* r : expanded) {
        if (underRow(r)) reopen.push_back(r);
    }
    ExpandInserted(reopen);
    ExpandInserted(batch.expandAfterInsert);
    const bool currentStays = currentWasSelected && underRow(current);
    for (QTreeWidgetItem* r : taken) {
        if (!kept.contains(r)) delete r;
    }
    if (currentStays) setCurrentItem(current);
}

// ---- Opening ----

void KiriTreeList::Event_Open() { emit Open(); }

void KiriTreeList::showEvent(QShowEvent* event) {
    SpringListBox::showEvent(event);
    if (std::exchange(m_opened, true)) return;
    Event_Open();
}
