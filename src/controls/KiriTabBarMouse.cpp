// The bar's pointer handling: press, drag and release by DragMode, hover, drags over the bar and
// drops, and the carried-tab drag used where windows cannot follow the pointer.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "controls/KiriTabBar.h"
#include "controls/KiriTabDragging.h"
#include "controls/KiriTabItem.h"

// The tab a system drag carries, while QDrag::exec runs. Only this process's drags are ours.
class KiriTabCarriedDrag {
public:
    static constexpr const char* MimeType = "application/x-tavra-tab";
    // QPointers, since the bar or the tab may be destroyed while the drag runs.
    QPointer<KiriTabBar> Source;
    QPointer<KiriTabItem> Item;
    QByteArray Token;
    bool Dropped = false;

    // Points at a local of StartTabDrag, which sets it before exec and clears it right after.
    static KiriTabCarriedDrag*& Current() {
        static KiriTabCarriedDrag* current = nullptr;
        return current;
    }
    static QByteArray NewToken() {
        static int serial = 0;
        // Process id and running number, for example 4711:2, tell this drag from an earlier one or
        // one from another process.
        return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(++serial);
    }
};

// ---- Press, drag, release ----

bool KiriTabBar::Event_MouseDown(int32_t x, int32_t y) {
    KiriTabItem* item = TabAtPoint(x);
    if (!item) return false;
    // Tracks the item across MouseDown, whose handlers might delete it.
    QPointer<KiriTabItem> guard(item);
    const bool onCloseBox = item->MouseDown(x - item->Left, y);
    // 1 is a press on the close box, 10 an item held but not yet dragged, 11 an item being
    // dragged, and 0 no press.
    DragMode = onCloseBox ? 1 : 10;
    DraggingTabItem = guard;
    DragPoint.emplace(x, y);
    return true;
}

void KiriTabBar::Event_MouseDrag(int32_t x, int32_t y) {
    if (DragMode != 10 || !DragPoint || !DragPoint->IsDrag(x, y) || !DraggingTabItem) return;
    DragMode = 11;
    DraggingTabItem->Visible = false;
    _Paint();
    // Comes last: in the system-drag case it returns only after the drag, when this bar may be
    // gone.
    StartTabDrag(DraggingTabItem);
}

void KiriTabBar::Event_MouseUp(int32_t x, int32_t y) {
    KiriTabItem* item = DraggingTabItem;
    if (item) {
        if (DragMode == 1) {
            item->MouseUp(x - item->Left, y);
        } else if (DragMode == 10) {
            // Selection waits for the release, so a press that turns into a drag changes no tab.
            // System tabs are not in TabList: IndexOf gives -1 and nothing is selected.
            const int32_t i = IndexOf(item);
            if (i >= 0) ChangeTab(i);
        } else if (DragMode == 11) {
            item->Visible = true;
        }
    }
    DraggingTabItem = nullptr;
    DragPoint.reset();
    DragMode = 0;
    // Paint rather than _Paint, as the press may have added, removed or selected tabs and the row
    // needs a new layout.
    Paint();
}

void KiriTabBar::Event_MouseMove(int32_t x, int32_t y) {
    const int32_t i = TabIndexAtPoint(x);
    // Once the pointer has left the tabs, further moves outside them cost no repaint. System tabs
    // count as outside, since only TabList is searched.
    if (i == LastFocusIndex && i < 0) return;
    KiriTabItem* now = GetAt(i);
    if (i != LastFocusIndex) {
        if (KiriTabItem* before = GetAt(LastFocusIndex)) before->MouseExit(x - before->Left, y);
        if (now) now->MouseEnter(x - now->Left, y);
    }
    if (now) now->MouseMove(x - now->Left, y);
    LastFocusIndex = i;
    _Paint();
}

void KiriTabBar::StartTabDrag(KiriTabItem* item) {
    if (KiriTabDragging::CanFollowPointer()) {
        auto* window = new KiriTabDragging;
        window->StartDrag(item);
        return;
    }
    // Windows cannot be placed or the pointer read: the tab travels in a system drag instead.
    KiriTabCarriedDrag carried;
    carried.Source = this;
    carried.Item = item;
    carried.Token = KiriTabCarriedDrag::NewToken();
    KiriTabCarriedDrag::Current() = &carried;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(KiriTabCarriedDrag::MimeType), carried.Token);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (PicturePtr pic = Picture::New(item->Width, item->Height)) {
        item->PaintAt(pic->Graphics(), 0, 0);
        drag->setPixmap(QPixmap::fromImage(pic->Image()));
    }
    // Runs a nested event loop in which dropCarriedTab may be called on this or another bar.
    // Afterwards only the guarded pointers in carried are used, not this or item.
    drag->exec(Qt::MoveAction);
    KiriTabCarriedDrag::Current() = nullptr;
    // Nothing of ours took the drop: the tab asks for a window of its own.
    if (!carried.Dropped && carried.Source && carried.Item)
        carried.Source->TabTearoff(carried.Source->IndexOf(carried.Item), nullptr, 0);
    // Shown again whatever the outcome, undoing the hiding in Event_MouseDrag.
    if (carried.Item) carried.Item->Visible = true;
    if (carried.Source) carried.Source->Paint();
}

bool KiriTabBar::dropCarriedTab(const QMimeData* data, int32_t x) {
    const QString type = QString::fromLatin1(KiriTabCarriedDrag::MimeType);
    if (!data || !data->hasFormat(type)) return false;
    KiriTabCarriedDrag* carried = KiriTabCarriedDrag::Current();
    // Still true: the data is marked as a tab, though not one that can land here, and must not
    // reach DropObject.
    if (!carried || carried->Token != data->data(type) || !carried->Source || !carried->Item) return true;
    KiriTabBar* source = carried->Source;
    // A bar of another group takes nothing; Dropped stays false, so StartTabDrag then asks for a
    // window for the tab.
    if (source->TabGroup.compare(TabGroup, Qt::CaseInsensitive) != 0) return true;
    // Keeps StartTabDrag from raising a second TabTearoff once exec returns.
    carried->Dropped = true;
    const int32_t from = source->IndexOf(carried->Item);
    const int32_t hit = TabIndexAtPoint(x);
    const int32_t to = hit < 0 ? TabCount() : hit;
    if (source == this)
        TabReorder(from, to);
    else
        source->TabTearoff(from, this, to);
    return true;
}

// ---- Qt's events ----

void KiriTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // Remembered for the moves and the release: after a press on the empty strip these are ignored
    // too and go on to the parent widget.
    m_pressTaken = Event_MouseDown(p.x(), p.y());
    if (!m_pressTaken) event->ignore();
}

void KiriTabBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->buttons() == Qt::NoButton) {
        Event_MouseMove(p.x(), p.y());
    } else if (m_pressTaken) {
        Event_MouseDrag(p.x(), p.y());
    } else {
        event->ignore();
    }
}

void KiriTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressTaken || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressTaken = false;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void KiriTabBar::dragEnterEvent(QDragEnterEvent* event) {
    event->acceptProposedAction();
    // A carried tab only lands on drop; it does not switch the tabs it passes.
    if (event->mimeData()->hasFormat(QString::fromLatin1(KiriTabCarriedDrag::MimeType))) return;
    Event_DragOver(int32_t(event->position().x()), int32_t(event->position().y()));
}

void KiriTabBar::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
    if (event->mimeData()->hasFormat(QString::fromLatin1(KiriTabCarriedDrag::MimeType))) return;
    Event_DragOver(int32_t(event->position().x()), int32_t(event->position().y()));
}

void KiriTabBar::dropEvent(QDropEvent* event) {
    const int32_t x = int32_t(event->position().x());
    if (dropCarriedTab(event->mimeData(), x)) {
        event->acceptProposedAction();
        return;
    }
    Event_DropObject(event->mimeData(), x, int32_t(event->dropAction()));
    event->acceptProposedAction();
}

void KiriTabBar::Event_DragOver(int32_t x, int32_t) {
    const int32_t i = TabIndexAtPoint(x);
    // Runs again and again during a drag, so resting on the selected tab or off the tabs does
    // nothing.
    if (i >= 0 && i != Index) ChangeTab(i);
}

void KiriTabBar::Event_DropObject(const QMimeData* item, int32_t x, int32_t action) {
    const int32_t i = TabIndexAtPoint(x);
    if (i < 0) return;
    // Selected first, so a handler of DropObject finds the target tab current.
    if (i != Index) ChangeTab(i);
    emit DropObject(item, i, action);
}
