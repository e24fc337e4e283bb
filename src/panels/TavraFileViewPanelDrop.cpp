// Drops on the grid and spring-loaded folders.
//
// Spring-loading uses one restartable single-shot timer for every drag, ours and others': a
// drag-over on a folder cell restarts it, a drag-over elsewhere stops it, and so does a folder
// change. Polling the pointer inside the drag handler would need processEvents there; Qt sends no drag-over while the pointer rests, so the timer
// firing is the pointer having rested.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Clock.h"
#include "framework/DroppedFiles.h"
#include "framework/Exceptions.h"
#include "framework/InputState.h"
#include "framework/Picture.h"
#include "framework/ScopedOptionKey.h"
#include "imaging/OfferedPictures.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "model/TvFList.h"
#include "panels/TavraFileViewPanel.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TOpenSelection.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

const QString kDropSpringSender = QStringLiteral("TvFV");
const QString kDropMoveSender = QStringLiteral("TavraFileViewPanel");
constexpr int kDropSpringDelayMs = 1000;


// The pictures a drag offers, best first, decoded by the imaging module within the pixel budget.
std::vector<QImage> DropPictures(const QMimeData* data) {
    if (!data) return {};
    return OfferedPictures::All(*data);
}

// Whether the drag offers a picture, judged by its formats alone: a drag from another program
// hands over its bytes only when asked, and every drag move asks this again.
bool DropOffersPicture(const QMimeData* data) {
    if (data->hasImage()) return true;
    const QStringList formats = data->formats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QString& format) { return format.startsWith(QLatin1String("image/")); });
}

bool DropIsAcceptable(const QMimeData* data) {
    if (!data) return false;
    return TavraFileViewPanel::IsOwnDrag(data) || !DroppedLocalFiles(data).empty() || DropOffersPicture(data);
}

// Copy when the drag proposes it (Ctrl: window managers take Alt-drags) or Alt is held.
Qt::DropAction DropActionOf(const QDropEvent* event) {
    const bool copy = event->proposedAction() == Qt::CopyAction || event->modifiers().testFlag(Qt::AltModifier) ||
                      InputState::Current().OptionKey();
    if (copy && event->possibleActions().testFlag(Qt::CopyAction)) return Qt::CopyAction;
    if (!copy && event->possibleActions().testFlag(Qt::MoveAction)) return Qt::MoveAction;
    return event->proposedAction();
}

}  // namespace

const QString& TavraFileViewPanel::OwnDragType() {
    static const QString type = QStringLiteral("application/x-tavra-item");
    return type;
}

const QByteArray& TavraFileViewPanel::OwnDragPayload() {
    static const QByteArray payload = QByteArrayLiteral("tVra");
    return payload;
}

bool TavraFileViewPanel::IsOwnDrag(const QMimeData* data) { return data && !data->data(OwnDragType()).isEmpty(); }

bool TavraFileViewPanel::Event_DragOver(int32_t x, int32_t y, const QMimeData* data, int32_t action) {
    RememberDragSelection();
    OnDragOver(x, y, action, true, IsOwnDrag(data));
    Redraw();
    return false;
}

void TavraFileViewPanel::OnDragOver(int32_t x, int32_t y, int32_t, bool first, bool own) {
    if (!SpringTimerReady) {
        SpringTimerReady = true;
        MouseSpringWaiter.setSingleShot(true);
        MouseSpringWaiter.setTimerType(Qt::PreciseTimer);
        connect(&MouseSpringWaiter, &QTimer::timeout, this, &TavraFileViewPanel::Event_SpringFired);
    }
    const TavraFolderPtr folder = CrFolder();
    const int32_t n = GetFileNumAtPoint(x, y);
    TavraFilePtr target = n > 0 ? folder->GetContentsAtNum(n) : nullptr;
    if (target) {
        const FolderItem item = target->GetFolderItem();
        const std::shared_ptr<TavraFileView> view = target->FileView();
        if (item.IsNull() || !item.Directory() || !view || !view->IsPointSelectable(x - view->Left, y - view->Top))
            target = nullptr;
    }

    // Every drag-over begins the wait anew; only a folder under the pointer starts it again.
    MouseSpringWaiter.stop();
    SpringTarget.reset();
    if (own && first) {
        LogMng::AddToLog(kDropSpringSender, QStringLiteral("スプリングの監視はキャンセルされました"));
        MouseSpringStartMS = 0;
    }
    if (target && !target->Exists()) return;
    if (target) {
        const TvFList selection = folder->Selection();
        if (!(selection.Count() == 1 && target->IsSelected())) {
            folder->SelectNone();
            target->SetSelect(true);
        }
    }
    if (own) MouseSpringStartMS = Microseconds();
    if (target && FolderViewerMng::ShouldUseSpringFolder()) {
        if (!own)
            LogMng::AddToLog(kDropSpringSender,
                             target->GetFolderItem().DisplayName() + QStringLiteral("へのスプリングの監視を開始します"));
        SpringTarget = target;
        SpringOwnDrag = own;
        MouseSpringWaiter.start(kDropSpringDelayMs);
    }
}

void TavraFileViewPanel::Event_SpringFired() {
    const TavraFilePtr target = std::move(SpringTarget);
    SpringTarget.reset();
    const std::shared_ptr<ViewerInterface> viewer = ViewerSelfInterface();
    if (!target || !viewer || !FolderViewerMng::ShouldUseSpringFolder()) return;
    try {
        if (SpringOwnDrag) {
            MouseSpringStartMS = 0;
            viewer->Open(TavraFolderMng::NewTavraFolderForMainView(target->GetFolderItem()));
        } else {
            // A drag that left meanwhile put the earlier selection back; the folder it rested on
            // is what opens.
            const TavraFolderPtr folder = CrFolder();
            const int32_t n = folder->GetItemNum(target);
            if (n > 0 && !(folder->Selection().Count() == 1 && target->IsSelected())) {
                folder->SelectNone();
                folder->SetSelect(n, true);
            }
            std::make_shared<TOpenSelection>(viewer)->Run(Variant());
        }
        Redraw();
    } catch (...) {
        ErrMng::LogError(kDropSpringSender, QStringLiteral("Err@Event_SpringFired:") +
                                                ToRuntimeException(std::current_exception()).Message());
    }
}

void TavraFileViewPanel::RememberDragSelection() {
    if (DragSelectionKept) return;
    DragSelectionKept = true;
    DragSelectionFolder = CrFolder();
    DragSelection = DragSelectionFolder->SelectionIndex();
    DragSelectionFocus = DragSelectionFolder->GetFocusedNum();
}

bool TavraFileViewPanel::RestoreDragSelection() {
    if (!DragSelectionKept) return false;
    DragSelectionKept = false;
    const TavraFolderPtr folder = std::move(DragSelectionFolder);
    DragSelectionFolder.reset();
    if (!folder || folder != HeldFolder()) return false;
    if (folder->SelectionIndex() == DragSelection && folder->GetFocusedNum() == DragSelectionFocus) return false;
    folder->SelectNone();
    for (const int32_t n : DragSelection)
        if (n != DragSelectionFocus) folder->SetSelect(n, true);
    // Selecting makes an item the focus: the kept focus goes last.
    if (DragSelectionFocus > 0) {
        const bool focusSelected =
            std::find(DragSelection.begin(), DragSelection.end(), DragSelectionFocus) != DragSelection.end();
        folder->SetSelect(DragSelectionFocus, true);
        if (!focusSelected) folder->SetSelect(DragSelectionFocus, false);
    }
    return true;
}

void TavraFileViewPanel::Event_DragExit(const QMimeData*, int32_t) {
    if (RestoreDragSelection()) Redraw();
}

void TavraFileViewPanel::Event_DropObject(const QMimeData* data, int32_t action, int32_t x, int32_t y) {
    // The drop keeps the target it showed: the kept selection is only forgotten.
    DragSelectionKept = false;
    DragSelectionFolder.reset();
    // Our own drags end here; a drag from elsewhere may still spring (its timer runs on).
    if (IsOwnDrag(data)) {
        MouseSpringWaiter.stop();
        SpringTarget.reset();
    }
    try {
        const TavraFolderPtr folder = CrFolder();
        const FolderItem here = folder->GetFolderItem();
        if (here.IsNull() || !here.Exists()) return;

        const std::vector<FolderItem> dropped = DroppedLocalFiles(data);
        // A drag that carries files offers their pictures only as another form of the same
        // files: the files are what is dropped.
        const std::shared_ptr<ViewerInterface> viewer = dropped.empty() ? ViewerSelfInterface() : nullptr;
        if (viewer) {
            for (const QImage& image : DropPictures(data)) {
                const PicturePtr picture = Picture::FromQImage(image);
                if (picture && ViewerOptionalFuncsInterface::ViewerOFI_CreateImgFile(viewer, picture)) break;
            }
        }

        TavraFolderPtr destination = folder;
        const int32_t n = GetFileNumAtPoint(x, y);
        if (n >= 1 && folder->Selection().Count() == 1) {
            const TavraFilePtr item = folder->GetContentsAtNum(n);
            if (item && item->IsSelected() && item->Exists() && item->GetFolderItem().Directory())
                destination = TavraFolderMng::NewTavraFolder(item->GetFolderItem(), nullptr);
        }

        // Items already in the destination go nowhere: moving them onto themselves would only
        // raise the same-name question.
        const QByteArray destinationPath = destination->GetFolderItem().NativePathBytes();
        std::vector<FolderItem> items;
        for (const FolderItem& item : dropped)
            if (item.Parent().NativePathBytes() != destinationPath) items.push_back(item);
        if (!dropped.empty() && items.empty()) {
            Redraw();
            return;
        }

        int32_t code = 0;
        {
            const ScopedOptionKey copy(action == Qt::CopyAction);
            code = destination->MoveFInto(items);
        }
        LogMng::AddToLog(kDropMoveSender, here.DisplayName() + QStringLiteral("に項目を移動しました。エラーコード：") +
                                              QString::number(code));
        Redraw();
    } catch (...) {
        ErrMng::LogError(kDropMoveSender, QStringLiteral("Err@Event_DropObject:") +
                                              ToRuntimeException(std::current_exception()).Message());
    }
}

// An enter is the first move (QDragEnterEvent is a QDragMoveEvent).
void TavraFileViewPanel::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TavraFileViewPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (!DropIsAcceptable(event->mimeData())) {
        event->ignore();
        return;
    }
    const Qt::DropAction action = DropActionOf(event);
    const QPoint at = event->position().toPoint();
    Event_DragOver(at.x(), at.y(), event->mimeData(), int32_t(action));
    event->setDropAction(action);
    // Accepted for the whole panel but asked again on every move: the target cell changes.
    event->accept();
}

void TavraFileViewPanel::dragLeaveEvent(QDragLeaveEvent* event) {
    Event_DragExit(nullptr, 0);
    event->accept();
}

void TavraFileViewPanel::dropEvent(QDropEvent* event) {
    if (!DropIsAcceptable(event->mimeData())) {
        event->ignore();
        return;
    }
    const Qt::DropAction action = DropActionOf(event);
    const QPoint at = event->position().toPoint();
    Event_DropObject(event->mimeData(), int32_t(action), at.x(), at.y());
    event->setDropAction(action);
    event->accept();
}
