#include "controls/SpringListBox.h"

#include "controls/CachedScrollBar.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "framework/Clock.h"

namespace {
// How often a resting pointer is checked (the rest itself is measured on the clock).
constexpr int kSpringListPollMs = 10;

}  // namespace

SpringListBox::SpringListBox(QWidget* parent) : QTreeView(parent) {
    // The list's tall bar paints from pictures the style drew once (see CachedScrollBar).
    setVerticalScrollBar(new CachedScrollBar(Qt::Vertical, this));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // The drag's data travels in the signals; queued connections and spies need the type known.
    qRegisterMetaType<const QMimeData*>("const QMimeData*");
    m_restTimer.setInterval(kSpringListPollMs);
    connect(&m_restTimer, &QTimer::timeout, this, &SpringListBox::CheckSpring);
}

void SpringListBox::setModel(QAbstractItemModel* model) {
    QTreeView::setModel(model);
    if (QItemSelectionModel* selection = selectionModel()) {
        connect(selection, &QItemSelectionModel::selectionChanged, this, &SpringListBox::OnSelectionChanged);
    }
}

SpringListBox::~SpringListBox() = default;

// ---- Rows ----

QModelIndex SpringListBox::FirstRow() const {
    if (!model()) return QModelIndex();
    const int count = model()->rowCount(rootIndex());
    for (int i = 0; i < count; ++i) {
        if (!isRowHidden(i, rootIndex())) return model()->index(i, 0, rootIndex());
    }
    return QModelIndex();
}

int32_t SpringListBox::ListIndex() const {
    if (!selectionModel()) return -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : RowOfIndex(selected.first());
}

void SpringListBox::SetListIndex(int32_t row) {
    const QModelIndex index = IndexAtRow(row);
    ++m_selectionBatch;
    if (index.isValid()) {
        setCurrentIndex(index);
    } else {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
    --m_selectionBatch;
    if (m_selectionBatch == 0 && std::exchange(m_selectionChangedInBatch, false)) OnSelectionChanged();
}

int32_t SpringListBox::ListCount() const {
    int32_t count = 0;
    for (QModelIndex index = FirstRow(); index.isValid(); index = indexBelow(index)) ++count;
    return count;
}

QModelIndex SpringListBox::IndexAtRow(int32_t row) const {
    if (row < 0) return QModelIndex();
    QModelIndex index = FirstRow();
    for (int32_t i = 0; index.isValid() && i < row; ++i) index = indexBelow(index);
    return index;
}

int32_t SpringListBox::RowOfIndex(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model()) return -1;
    const QModelIndex first = index.siblingAtColumn(0);
    if (isRowHidden(first.row(), first.parent())) return -1;
    for (QModelIndex p = first.parent(); p.isValid(); p = p.parent()) {
        if (!isExpanded(p) || isRowHidden(p.row(), p.parent())) return -1;
    }
    int32_t row = 0;
    for (QModelIndex above = indexAbove(first); above.isValid(); above = indexAbove(above)) ++row;
    return row;
}

int32_t SpringListBox::RowAtY(int32_t y) const {
    if (y < 0) return -1;
    // Any column of the row will do: ask at the first column's left edge.
    const int x = std::max(0, columnViewportPosition(0));
    const QModelIndex index = indexAt(QPoint(x, y));
    return index.isValid() ? RowOfIndex(index) : -1;
}

// ---- Selection ----

void SpringListBox::OnSelectionChanged() {
    if (m_selectionBatch > 0) {
        m_selectionChangedInBatch = true;
        return;
    }
    // The highlight following a drag is not a choice of the user.
    if (!m_isOnDragOver) emit Change();
}

// ---- Painting ----

bool SpringListBox::Event_CellBackDropPaint(QPainter&, const QStyleOptionViewItem&, const QModelIndex&) {
    return false;
}

void SpringListBox::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The hook is the subclass's event; painting does not change the list itself.
    auto* self = const_cast<SpringListBox*>(this);
    if (!self->Event_CellBackDropPaint(*painter, option, index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain = option;
    plain.palette.setBrush(QPalette::Highlight, Qt::NoBrush);
    plain.palette.setBrush(QPalette::AlternateBase, Qt::NoBrush);
    plain.features &= ~QStyleOptionViewItem::Alternate;
    QTreeView::drawRow(painter, plain, index);
}

// ---- Drag and drop ----

bool SpringListBox::Event_DragEnter(const QMimeData*, int32_t) { return false; }

void SpringListBox::dragEnterEvent(QDragEnterEvent* event) {
    m_savedListIndex = ListIndex();
    m_dragData = const_cast<QMimeData*>(event->mimeData());
    m_dragAction = int32_t(event->proposedAction());
    m_hasRestPoint = false;
    if (Event_DragEnter(event->mimeData(), m_dragAction)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void SpringListBox::dragMoveEvent(QDragMoveEvent* event) {
    m_isOnDragOver = true;
    m_dragData = const_cast<QMimeData*>(event->mimeData());
    m_dragAction = int32_t(event->proposedAction());
    const QPoint at = event->position().toPoint();
    const int32_t row = RowAtY(at.y());
    if (row != ListIndex()) SetListIndex(row);

    // Only a movement starts a new rest; a repeated report of the same point keeps the old one.
    if (!m_hasRestPoint || at != m_restPoint) {
        m_hasRestPoint = true;
        m_restPoint = at;
        m_restRow = row;
        m_restStart = Microseconds();
        m_restSprung = false;
        m_restTimer.start();
    }
    event->acceptProposedAction();

    // The view's own scrolling near the edges while dragging (the base handler is not run: it
    // would refuse everything that is not one of its own items).
    const QRect area = viewport()->rect();
    const int margin = autoScrollMargin();
    if (hasAutoScroll() && (at.y() < area.top() + margin || at.y() > area.bottom() - margin ||
                            at.x() < area.left() + margin || at.x() > area.right() - margin)) {
        startAutoScroll();
    }
}

void SpringListBox::CheckSpring() {
    if (!m_hasRestPoint || m_restSprung) {
        m_restTimer.stop();
        return;
    }
    if (Microseconds() - m_restStart <= double(SpringDelayMillSec) * 1000.0) return;
    // One spring per rest: the next needs a movement first.
    m_restTimer.stop();
    m_restSprung = true;
    const int32_t row = m_restRow;
    // Nothing to open under the pointer.
    if (row < 0) return;
    if (const QModelIndex index = IndexAtRow(row); index.isValid()) expand(index);
    emit Change();
    emit DragSpring(m_dragData.data(), row);
    SetListIndex(row);
    viewport()->update();
}

void SpringListBox::EndDragOver() {
    m_isOnDragOver = false;
    m_hasRestPoint = false;
    m_restTimer.stop();
    stopAutoScroll();
}

void SpringListBox::dragLeaveEvent(QDragLeaveEvent* event) {
    EndDragOver();
    if (ShouldRestoreOnDragExit) SetListIndex(m_savedListIndex);
    emit DragExit(m_dragData.data(), m_dragAction);
    m_dragData = nullptr;
    event->accept();
}

void SpringListBox::dropEvent(QDropEvent* event) {
    EndDragOver();
    const int32_t row = RowAtY(event->position().toPoint().y());
    const int32_t action = int32_t(event->dropAction());
    event->acceptProposedAction();
    emit DropObject(event->mimeData(), row, action);
    m_dragData = nullptr;
}
