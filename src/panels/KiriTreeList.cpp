/*
 * Keeps a Qt tree view and its item objects in step in both directions. The view's expanded and
 * collapsed signals update each item's Expanded flag and have the model list or forget child rows;
 * those flags later decide which branches reopen when rows are listed again. Expansions the list
 * makes itself pass through the same signals, so m_expandingBuilt marks them and keeps them from
 * the overridable expansion handler. UpdateChildRows carries open branches and the selection
 * across a change in an item's children.
 */
#include "panels/KiriTreeList.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSignalBlocker>

#include <exception>
#include <utility>

#include "foundation/ErrMng.h"
#include "panels/KiriTreeListItem.h"
#include "panels/KiriTreeModel.h"

namespace {
const QString kTreeListSender = QStringLiteral("KiriTreeList");
}  // namespace

KiriTreeList::KiriTreeList(QWidget* parent) : SpringListBox(parent), m_model(new KiriTreeModel(this)) {
    // Every row is one line of text beside a 16-pixel icon: the view need not measure each row,
    // which keeps expansions of many thousands of rows fast.
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    m_model->BeforeListing = [this](KiriTreeListItem& item) {
        // SaveExpanded is a plain public field that may change at any time, so its current value
        // is handed to the model before each listing.
        m_model->ListExpandedBranches = SaveExpanded;
        Event_ListItem(item);
    };
    setModel(m_model);
    connect(this, &QTreeView::expanded, this, &KiriTreeList::OnExpanded);
    connect(this, &QTreeView::collapsed, this, &KiriTreeList::OnCollapsed);
}

KiriTreeList::~KiriTreeList() = default;

// ---- Rows and items ----

void KiriTreeList::AddItem(std::shared_ptr<KiriTreeListItem> item) { InsertItem(-1, std::move(item)); }

void KiriTreeList::InsertItem(int32_t topRow, std::shared_ptr<KiriTreeListItem> item) {
    m_model->ListExpandedBranches = SaveExpanded;
    // Settled here rather than left to the model because the position is used again below to find
    // the new row: with 3 rows, both -1 and 9 become 3.
    if (topRow < 0 || topRow > m_model->TopRowCount()) topRow = m_model->TopRowCount();
    m_model->InsertItem(topRow, std::move(item));
    const QModelIndex row = TopRow(topRow);
    if (!SaveExpanded || !m_model->IsListed(row)) return;
    // While this is set, OnExpanded still marks the item but skips Event_ExpandRow; the call to
    // ExpandRemembered below does the descent instead.
    QScopedValueRollback<bool> built(m_expandingBuilt, true);
    expand(row);
    ExpandRemembered(row);
}

void KiriTreeList::RemoveTopRow(int32_t topRow) { m_model->RemoveTopRow(topRow); }

void KiriTreeList::AddRow(const QString& text) { AddItem(std::make_shared<KiriTreeListItem>(text)); }

void KiriTreeList::AddFolder(const QString& text) {
    auto item = std::make_shared<KiriTreeListItem>(text);
    item->HasChild = true;
    AddItem(std::move(item));
}

int32_t KiriTreeList::TopRowCount() const { return m_model->TopRowCount(); }

QModelIndex KiriTreeList::TopRow(int32_t topRow) const { return m_model->index(topRow, 0); }

std::shared_ptr<KiriTreeListItem> KiriTreeList::GetItemForRow(int32_t row) const {
    return m_model->ItemOf(IndexAtRow(row));
}

std::shared_ptr<KiriTreeListItem> KiriTreeList::ItemOfIndex(const QModelIndex& index) const {
    return m_model->ItemOf(index);
}

KiriTreeListItem* KiriTreeList::MadeItemOfIndex(const QModelIndex& index) const { return m_model->MadeItemOf(index); }

QModelIndex KiriTreeList::IndexForItem(const KiriTreeListItem* item) const {
    const QModelIndex index = m_model->IndexOf(item);
    return RowOfIndex(index) >= 0 ? index : QModelIndex();
}

// ---- Expansion and collapse ----

void KiriTreeList::ExpandRow(const QModelIndex& index) {
    if (!index.isValid() || index.model() != m_model) return;
    // Listing comes first so that the child rows exist by the time expand runs the expanded
    // handler.
    if (m_model->canFetchMore(index)) m_model->fetchMore(index);
    expand(index);
}

void KiriTreeList::ExpandRemembered(const QModelIndex& index) {
    if (!SaveExpanded) return;
    const int rows = m_model->rowCount(index);
    for (int i = 0; i < rows; ++i) {
        const QModelIndex child = m_model->index(i, 0, index);
        const KiriTreeListItem* item = m_model->MadeItemOf(child);
        // A row whose object was never made is passed over instead of having one made just to read
        // its flag, which keeps large folders cheap.
        if (!item || !item->Expanded || !m_model->IsListed(child)) continue;
        // Both callers hold m_expandingBuilt, so this expansion does not start a second descent
        // through Event_ExpandRow; the recursion below is the only one.
        expand(child);
        ExpandRemembered(child);
    }
}

void KiriTreeList::OnExpanded(const QModelIndex& index) {
    // A view that has not laid itself out yet expands without listing: the rows come now.
    if (m_model->canFetchMore(index)) m_model->fetchMore(index);
    // Set before the early return, so rows reopened by the list are marked too, and an overriding
    // handler already sees the flag.
    if (KiriTreeListItem* item = m_model->MadeItemOf(index)) item->Expanded = true;
    if (m_expandingBuilt) return;
    // Qt does not support exceptions leaving a slot, so a failing handler is logged here and the
    // row stays expanded.
    try {
        Event_ExpandRow(index);
    } catch (const std::exception& e) {
        ErrMng::LogError(kTreeListSender, QString::fromUtf8(e.what()));
    }
}

void KiriTreeList::OnCollapsed(const QModelIndex& index) {
    try {
        Event_CollapseRow(index);
    } catch (const std::exception& e) {
        ErrMng::LogError(kTreeListSender, QString::fromUtf8(e.what()));
    }
}

void KiriTreeList::Event_ExpandRow(const QModelIndex& index) {
    QScopedValueRollback<bool> built(m_expandingBuilt, true);
    ExpandRemembered(index);
}

void KiriTreeList::Event_CollapseRow(const QModelIndex& index) {
    if (KiriTreeListItem* item = m_model->MadeItemOf(index)) item->Expanded = false;
    // The rows go; their items stay with their parent item, their own flags as they were.
    m_model->ForgetChildRows(index);
}

void KiriTreeList::Event_ListItem(KiriTreeListItem&) {}

// ---- Following the items ----

std::vector<std::shared_ptr<KiriTreeListItem>> KiriTreeList::SelectedItems() const {
    std::vector<std::shared_ptr<KiriTreeListItem>> items;
    if (!selectionModel()) return items;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) items.push_back(m_model->ItemOf(index));
    return items;
}

void KiriTreeList::UpdateChildRows(const QModelIndex& index) {
    if (!index.isValid() || !isExpanded(index) || !m_model->IsListed(index)) return;
    // The rows opened below it, to open again should the view forget them while rows move.
    std::vector<QPersistentModelIndex> open;
    for (const QModelIndex& listed : m_model->ListedRows()) {
        // Persistent indexes follow their rows as others are inserted or removed, and turn invalid
        // when their own row goes, which the loop below tests.
        if (isExpanded(listed)) open.emplace_back(listed);
    }
    // Rows shifting or going make the selection report changes on the way; what counts is
    // whether the selected items differ at the end.
    const auto selectedBefore = SelectedItems();
    {
        // The view misses the selection model's signals as well while this holds, hence the full
        // repaint after the block.
        const QSignalBlocker quiet(selectionModel());
        m_model->UpdateChildRows(index);
        QScopedValueRollback<bool> built(m_expandingBuilt, true);
        for (const QPersistentModelIndex& row : open) {
            if (row.isValid() && !isExpanded(row)) expand(row);
        }
    }
    viewport()->update();
    if (!IsOnDragOver() && SelectedItems() != selectedBefore) emit Change();
}

// ---- Opening ----

void KiriTreeList::Event_Open() { emit Open(); }

void KiriTreeList::showEvent(QShowEvent* event) {
    SpringListBox::showEvent(event);
    // The flag is set before Event_Open runs, so a handler that hides and shows the list again
    // does not open it twice.
    if (std::exchange(m_opened, true)) return;
    Event_Open();
}
