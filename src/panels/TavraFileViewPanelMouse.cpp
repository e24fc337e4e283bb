// The grid's mouse: selection by click and rubber band, double click, the rename launcher and
// dragging the selected items out.
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "framework/Hook.h"
#include "framework/InputState.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraPickupMng.h"
#include "panels/PanelNameEditorChecker.h"
#include "panels/TavraFileViewPanel.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

const QString kMouseLogSender = QStringLiteral("TvFVP");
// The drawn part of a dragged cell: the cell less this margin on every side.
constexpr int32_t kMouseDragInset = 5;

Hook<TavraFileViewPanel::DragStarter>& MouseDragStarterHook() {
    static Hook<TavraFileViewPanel::DragStarter> starter;
    return starter;
}

Qt::DropAction MouseStandardDrag(QDrag& drag) { return drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction); }

// One selected item of a drag out: its cell's drawn part in panel coordinates (empty when the
// cell is not on screen) and the cell picture it shows there.
struct MouseDragEntry {
    TavraFilePtr File;
    QRect Rect;
    QImage Cell;
};

QMimeData* MouseDragData(const std::vector<MouseDragEntry>& entries) {
    QList<QUrl> urls;
    for (const MouseDragEntry& entry : entries) {
        const FolderItem item = entry.File->GetFolderItem();
        if (!item.NativePath().isEmpty()) urls.append(QUrl::fromLocalFile(item.NativePath()));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(TavraFileViewPanel::OwnDragType(), TavraFileViewPanel::OwnDragPayload());
    return data;
}

// All dragged cells on screen drawn at their places into one picture; its top left corner in
// panel coordinates goes to origin. Null when no dragged cell is on screen.
QPixmap MouseDragPixmap(const std::vector<MouseDragEntry>& entries, QPoint& origin) {
    QRect bounds;
    for (const MouseDragEntry& entry : entries)
        if (!entry.Rect.isEmpty()) bounds = bounds.united(entry.Rect);
    if (bounds.isEmpty()) return QPixmap();
    QImage composite(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    composite.fill(Qt::transparent);
    {
        QPainter painter(&composite);
        for (const MouseDragEntry& entry : entries) {
            if (entry.Rect.isEmpty() || entry.Cell.isNull()) continue;
            const QRect source(kMouseDragInset, kMouseDragInset, entry.Rect.width(), entry.Rect.height());
            painter.drawImage(entry.Rect.topLeft() - bounds.topLeft(), entry.Cell, source);
        }
    }
    origin = bounds.topLeft();
    return QPixmap::fromImage(composite);
}

}  // namespace

TavraFileViewPanel::DragStarter TavraFileViewPanel::SetDragStarter(DragStarter starter) {
    return MouseDragStarterHook().Set(std::move(starter));
}

bool TavraFileViewPanel::Event_MouseDown(int32_t x, int32_t y) {
    setFocus(Qt::MouseFocusReason);
    int32_t n = 0;
    bool selectable = false;
    try {
        const TavraFolderPtr& folder = HeldFolder();
        n = GetFileNumAtPoint(x, y);
        const TavraFilePtr item = folder && n > 0 ? folder->GetContentsAtNum(n) : nullptr;
        const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
        bool onName = false;
        if (view) {
            selectable = view->IsPointSelectable(x - view->Left, y - view->Top);
            onName = view->IsPointNameEdit(x - view->Left, y - view->Top);
        }
        const std::shared_ptr<ViewerInterface> viewer = ViewerSelfInterface();
        const bool shift = InputState::Current().ShiftKey();
        bool changed = false;
        if (viewer) {
            // An already selected item keeps the group selected, so that the group can be dragged.
            if (selectable)
                changed = viewer->SelectAtNum(n, shift, true);
            else if (!shift)
                changed = viewer->SelectAtNum(-1, false, true);
        }
        NameEditorLaunchWatcher.reset();
        if (viewer && onName && !item->GetFolderItem().Locked())
            NameEditorLaunchWatcher = std::make_unique<PanelNameEditorChecker>(viewer, item);
        if (changed) viewer->Redraw(true);
        if (MouseClickInfo && MouseClickInfo->IsDoubleClick(x, y)) {
            NameEditorLaunchWatcher.reset();
            ViewerOptionalFuncsInterface::ViewerOFI_Open(viewer);
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kMouseLogSender, QStringLiteral("Err@MouseDown:") + QString::fromUtf8(e.what()));
    }
    MouseClickInfo.emplace(x, y);
    StatesDragType = selectable ? 1 : 2;
    emit MouseDown(x, y, n);
    return true;
}

int32_t TavraFileViewPanel::Event_ContextualMouseDown(int32_t x, int32_t y) {
    setFocus(Qt::MouseFocusReason);
    int32_t n = 0;
    try {
        const TavraFolderPtr& folder = HeldFolder();
        n = GetFileNumAtPoint(x, y);
        const TavraFilePtr item = folder && n > 0 ? folder->GetContentsAtNum(n) : nullptr;
        const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
        const bool selectable = view && view->IsPointSelectable(x - view->Left, y - view->Top);
        // An already selected item keeps the group, so that the menu acts on all of it.
        const std::shared_ptr<ViewerInterface> viewer = ViewerSelfInterface();
        if (viewer && viewer->SelectAtNum(selectable ? n : -1, false, true)) viewer->Redraw(true);
    } catch (const std::exception& e) {
        ErrMng::LogError(kMouseLogSender, QStringLiteral("Err@ContextualMouseDown:") + QString::fromUtf8(e.what()));
    }
    // A left click just before or after the menu must not pair with this press into an open.
    MouseClickInfo.reset();
    NameEditorLaunchWatcher.reset();
    MouseDragPoint.reset();
    StatesDragType = 0;
    emit ContextualMouseDown(x, y, n);
    return n;
}

void TavraFileViewPanel::Event_MouseDrag(int32_t x, int32_t y) {
    if (!MouseClickInfo) return;
    if (StatesDragType == 2) {
        const int32_t pressX = MouseClickInfo->X();
        const int32_t pressY = MouseClickInfo->Y();
        if (!MouseDragPoint) {
            MouseDragPoint = QPoint(pressX, pressY);
            return;
        }
        if (*MouseDragPoint == QPoint(x, y)) return;
        // Inverting the old band and then the new one leaves every item outside both as the
        // press left it and every item inside the new band inverted.
        const std::vector<int32_t> before =
            GetFileNumInRect(pressX, pressY, MouseDragPoint->x() - pressX, MouseDragPoint->y() - pressY);
        MouseDragPoint = QPoint(x, y);
        const std::vector<int32_t> after = GetFileNumInRect(pressX, pressY, x - pressX, y - pressY);
        if (const TavraFolderPtr& folder = HeldFolder()) {
            for (const std::vector<int32_t>* numbers : {&before, &after})
                for (const int32_t n : *numbers)
                    if (const TavraFilePtr item = folder->GetContentsAtNum(n)) item->SetSelect(!item->IsSelected());
        }
        Redraw();
        return;
    }
    if (StatesDragType != 1) return;
    const TavraFolderPtr folder = HeldFolder();
    if (!folder) return;
    if (std::dynamic_pointer_cast<TavraPickUpFolder>(folder) && !TavraPickupMng::IsEnablePickupItemDragging()) return;
    if (!MouseClickInfo->IsDrag(x, y)) return;
    const QPoint press(MouseClickInfo->X(), MouseClickInfo->Y());
    // Later moves of this press drag nothing, and the press no longer begins a double click.
    MouseClickInfo.reset();
    NameEditorLaunchWatcher.reset();

    std::vector<MouseDragEntry> entries;
    try {
        PlaceShownCellViews();
        const int32_t count = folder->Count();
        for (int32_t n = 1; n <= count; ++n) {
            const TavraFilePtr item = folder->GetContentsAtNum(n);
            if (!item || !item->IsSelected()) continue;
            MouseDragEntry entry{item, QRect(), QImage()};
            const std::shared_ptr<TavraFileView> view = item->FileView();
            if (view && PrShowingFNum <= n && n <= PrShowingTNum) {
                entry.Rect = QRect(view->Left + kMouseDragInset, view->Top + kMouseDragInset,
                                   view->Width - 2 * kMouseDragInset, view->Height - 2 * kMouseDragInset);
                entry.Cell = CellImages.value(view.get()).Image;
            }
            entries.push_back(std::move(entry));
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kMouseLogSender, QStringLiteral("Err@MouseDrag:") + QString::fromUtf8(e.what()));
        return;
    }
    if (entries.empty()) return;

    auto* drag = new QDrag(this);
    drag->setMimeData(MouseDragData(entries));
    QPoint origin;
    const QPixmap pixmap = MouseDragPixmap(entries, origin);
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        drag->setHotSpot(press - origin);
    }
    QPointer<TavraFileViewPanel> self(this);
    const DragStarter& starter = MouseDragStarterHook().Get();
    const Qt::DropAction action = starter ? starter(*drag) : MouseStandardDrag(*drag);
    // The standard drag deletes it later itself; a second request is harmless.
    drag->deleteLater();
    if (!self || action != Qt::IgnoreAction) return;
    // A cancelled drag may have shown drop targets as the selection on its way: the dragged
    // items come back as they were when it started.
    const TvFList shown = folder->Selection();
    for (int32_t i = 0; i < shown.Count(); ++i) shown.GetFileAtIndex(i)->SetSelect(false);
    for (const MouseDragEntry& entry : entries) entry.File->SetSelect(true);
    Redraw();
}

void TavraFileViewPanel::Event_MouseUp(int32_t, int32_t) {
    if (StatesDragType == 2) {
        // A band forgets its press: it never begins a double click.
        MouseClickInfo.reset();
        MouseDragPoint.reset();
        StatesDragType = 0;
        Redraw();
    }
    MouseDragPoint.reset();
    StatesDragType = 0;
}

bool TavraFileViewPanel::_EditSelectAll_Action() { return false; }

void TavraFileViewPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    Event_MouseDown(at.x(), at.y());
    event->accept();
}

void TavraFileViewPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    Event_MouseDrag(at.x(), at.y());
    event->accept();
}

void TavraFileViewPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
    event->accept();
}

// Qt turns the second press of a double click into this event alone; whether it opens anything
// is the press record's decision, with the program's own distance and time.
void TavraFileViewPanel::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Qt raises this for the right press and the menu key alike.
void TavraFileViewPanel::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint at = event->pos();
    Event_ContextualMouseDown(at.x(), at.y());
    event->accept();
}
