#include "style/ToolBarDraggingView.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

#include "foundation/LogMng.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarItemWinDragging.h"

namespace {
int toolBarDraggingFollowOverride = -1;
const QString kToolBarDraggingSender = QStringLiteral("ToolBarView");
}  // namespace

ToolBarDraggingView::ToolBarDraggingView(QWidget* parent) : ToolBarView(parent) {}

ToolBarDraggingView::~ToolBarDraggingView() = default;

bool ToolBarDraggingView::CanFollowPointer() {
    if (toolBarDraggingFollowOverride >= 0) return toolBarDraggingFollowOverride != 0;
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

void ToolBarDraggingView::SetFollowPointerForTesting(int answer) { toolBarDraggingFollowOverride = answer; }

void ToolBarDraggingView::MouseDrag(int32_t x, int32_t y) {
    const ToolBarItemPtr item = FocusedItem();
    if (IsDragging() || !DragChecker || !item || !DragChecker->IsDrag(x, y)) return;
    item->Visible = false;
    Redraw();
    if (!CanFollowPointer()) {
        carryInSystemDrag(item);
        return;
    }
    auto* window = new ToolBarItemWinDragging;
    m_dragWindow = window;
    const bool started = window->Init(DragChecker->X() - item->Left - MarginLeft, DragChecker->Y(), this, item);
    SetDragging(started);
    if (started) return;
    // The press stays (a later move tries again), but the item is shared by every bar: it must
    // not stay hidden until some later drag of it ends.
    item->Visible = true;
    if (DB()) DB()->RedrawViews();
}

void ToolBarDraggingView::MouseMoved(int32_t x, int32_t) {
    const ToolBarItemPtr item = FocusedItem();
    if (!DB() || !IsDragging() || !item) return;
    const bool overItself = DB()->GetItemAtX(x, MarginLeft) == item;
    if (item->IsSelected == overItself) return;
    item->IsSelected = overItself;
    Redraw();
}

void ToolBarDraggingView::DraggingItemEnter(const ToolBarItemPtr&) {}

void ToolBarDraggingView::DraggingItemMove(const ToolBarItemPtr& item, int32_t x, int32_t) {
    if (!DB() || !DragChecker || !item) return;
    const ToolBarItemPtr under = DB()->GetItemAtX(x, MarginLeft);
    if (!under || under == item) return;
    if (x - MarginLeft < item->Left) {
        DB()->MoveItemBefore(item.get(), under.get());
        LogMng::AddToLog(kToolBarDraggingSender, QStringLiteral("MoveItemBefore"));
    } else {
        DB()->MoveItemAfter(item.get(), under.get());
        LogMng::AddToLog(kToolBarDraggingSender, QStringLiteral("MoveItemAfter"));
    }
    Arrange();
}

void ToolBarDraggingView::DraggingItemExit(const ToolBarItemPtr& item) {
    if (!DB() || !item) return;
    DB()->MoveItemBefore(item.get(), nullptr);
    Arrange();
}

void ToolBarDraggingView::DraggingItemDropIn(const ToolBarItemPtr& item, int32_t, int32_t) {
    if (item) item->Visible = true;
    const std::shared_ptr<ToolBarDB> db = DB();
    // Cleared before drawing, so that no highlight of the drag is left on the bars.
    if (db) db->SelectItem(nullptr);
    // The item shows again on every bar, not only on this one.
    if (db)
        db->RedrawViews();
    else
        Redraw();
    SetFocusedItem(nullptr);
    SetDragging(false);
    // A crash later must not lose the new order.
    if (db) db->Save();
}

void ToolBarDraggingView::DraggingItemDropOut(const ToolBarItemPtr& item) {
    const std::shared_ptr<ToolBarDB> db = DB();
    if (item) item->Visible = true;
    if (db && item) db->RemoveItem(item.get());
    if (db) db->SelectItem(nullptr);
    Arrange();
    SetFocusedItem(nullptr);
    SetDragging(false);
    if (db) {
        db->Save();
        // The other bars still show the removed item until they are drawn again.
        db->RedrawViews();
    }
}

void ToolBarDraggingView::DraggingItemLost(const ToolBarItemPtr& item) {
    if (item) item->Visible = true;
    if (FocusedItem() == item) SetFocusedItem(nullptr);
    SetDragging(false);
    if (DB()) {
        DB()->SelectItem(nullptr);
        DB()->RedrawViews();
    } else {
        Redraw();
    }
}

// ---- The system drag (no window can follow the pointer).

bool ToolBarDraggingView::isCarriedDrag(const QMimeData* mime) const {
    return m_carried && mime && mime->hasFormat(QString::fromLatin1(kCarriedMimeType));
}

void ToolBarDraggingView::carryInSystemDrag(const ToolBarItemPtr& item) {
    const std::weak_ptr<ToolBarDB> store = DB();
    const int32_t offsetX = DragChecker ? DragChecker->X() - item->Left - MarginLeft : 0;
    const int32_t offsetY = DragChecker ? DragChecker->Y() : 0;
    m_carried = item;
    m_carriedOnView = true;
    m_carriedDropped = false;
    m_carriedLastX = -1;
    SetDragging(true);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kCarriedMimeType), QByteArray::number(QCoreApplication::applicationPid()));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (const PicturePtr picture = item->GetImgDraging()) {
        const PicturePtr clear = picture->WithWhiteTransparent();
        drag->setPixmap(QPixmap::fromImage((clear ? clear : picture)->ToQImageWithAlpha()));
        drag->setHotSpot(QPoint(offsetX, offsetY));
    }
    const QPointer<ToolBarDraggingView> self(this);
    drag->exec(Qt::MoveAction);
    if (!self) {
        // The bar went away under the drag: the item still belongs to the other bars.
        item->Visible = true;
        if (const auto db = store.lock()) db->RedrawViews();
        return;
    }
    // Nothing of this bar took the drop: the item was let go off the bar.
    if (ToolBarItemPtr carried = std::exchange(m_carried, nullptr)) DraggingItemDropOut(carried);
}

void ToolBarDraggingView::dragEnterEvent(QDragEnterEvent* event) {
    if (!isCarriedDrag(event->mimeData())) {
        ToolBarView::dragEnterEvent(event);
        return;
    }
    event->acceptProposedAction();
    if (m_carriedOnView) return;
    m_carriedOnView = true;
    DraggingItemEnter(m_carried);
}

void ToolBarDraggingView::dragMoveEvent(QDragMoveEvent* event) {
    if (!isCarriedDrag(event->mimeData())) {
        ToolBarView::dragMoveEvent(event);
        return;
    }
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    // As with the drag window, only a change along the bar is a move.
    if (at.x() == m_carriedLastX) return;
    m_carriedLastX = at.x();
    DraggingItemMove(m_carried, at.x(), at.y());
}

void ToolBarDraggingView::dragLeaveEvent(QDragLeaveEvent* event) {
    if (m_carried && m_carriedOnView) {
        m_carriedOnView = false;
        DraggingItemExit(m_carried);
    }
    ToolBarView::dragLeaveEvent(event);
}

void ToolBarDraggingView::dropEvent(QDropEvent* event) {
    if (!isCarriedDrag(event->mimeData())) {
        ToolBarView::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    m_carriedDropped = true;
    const ToolBarItemPtr item = std::exchange(m_carried, nullptr);
    DraggingItemDropIn(item, at.x(), at.y());
}
