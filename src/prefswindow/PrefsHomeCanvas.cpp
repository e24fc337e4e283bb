/*
 * Shows the home folder's picture and lets a drop replace that folder. DrawHome renders into a
 * backdrop image, and paintEvent only copies that image, so repainting never loads the folder.
 * Drag events are filtered by HasLocalFile, and a drop goes through DropObject, which ends in a
 * new DrawHome.
 */
#include "prefswindow/PrefsHomeCanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "framework/FolderItem.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "viewers/FolderViewerMng.h"

namespace {
constexpr int32_t kHomeImgSize = 50;

// One local file among the addresses is enough; whether it is a folder is not tested here.
bool HasLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}
}  // namespace

PrefsHomeCanvas::PrefsHomeCanvas(QWidget* parent) : QWidget(parent) {}

void PrefsHomeCanvas::Open() {
    DrawHome();
    setAcceptDrops(true);
}

bool PrefsHomeCanvas::DrawHome() {
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(FolderViewerMng::ViewerMng_HomeFolder());
    // Both early returns keep the previous backdrop and draw count. A missing cell further down is
    // different: it counts as a draw and clears the backdrop.
    if (!folder) return false;
    const std::shared_ptr<TavraFileView> view = folder->FileView();
    if (!view) return false;
    view->ImgSize = kHomeImgSize;
    const PicturePtr cell = view->GetImgView(*folder, width(), height() - 2);
    ++m_draws;
    m_backdrop = cell ? cell->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
    update();
    return cell != nullptr;
}

void PrefsHomeCanvas::DropObject(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        FolderViewerMng::SetHomeFolder(FolderItem(url.toLocalFile()));
        // Stops after the first local file even if SetHomeFolder refuses it; the redraw below then
        // shows whichever home is in force.
        break;
    }
    DrawHome();
}

void PrefsHomeCanvas::paintEvent(QPaintEvent*) {
    if (m_backdrop.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_backdrop);
}

void PrefsHomeCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void PrefsHomeCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void PrefsHomeCanvas::dropEvent(QDropEvent* event) {
    if (!HasLocalFile(event->mimeData())) return;
    event->acceptProposedAction();
    DropObject(event->mimeData()->urls());
}
