/*
 * Draws a separator bar with two edge lines and a middle dot, and switches its cursor while it is
 * dragged. The first show runs Event_Open, which loads the style and builds the picture; later
 * paints copy LastImg and rebuild it only when the size has changed. The dragging itself is left
 * to DragableCanvas.
 */
#include "folderwindow/FolderViewerSep.h"

#include <QMouseEvent>
#include <QPainter>

#include <exception>
#include <utility>

#include "controls/ProjectCursors.h"
#include "foundation/ErrMng.h"
#include "framework/Graphics.h"
#include "style/TavraStyle.h"

namespace {
const QString kSepStylePackage = QStringLiteral("app.folderView.sep");
const QString kSepSender = QStringLiteral("FolderViewerSep");
// The side of the middle dot.
constexpr int kSepDotSize = 6;
}  // namespace

FolderViewerSep::FolderViewerSep(QWidget* parent) : DragableCanvas(parent) {
    // Every paint covers the whole bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Connected before any owner, so the hand is back when the owner hears of the release.
    connect(this, &DragableCanvas::MouseUp, this, &FolderViewerSep::Event_MouseUp);
}

FolderViewerSep::~FolderViewerSep() = default;

void FolderViewerSep::Event_Open() {
    // Set first, so showing the bar again neither repeats the opening nor retries a style that
    // failed to load.
    m_opened = true;
    try {
        // Without a style the colours and line width keep the values they had.
        if (const auto style = TavraStyle::StyleForPackage(kSepStylePackage)) {
            FillColor = style->PropColor(QStringLiteral("fillColor"));
            LineColor = style->PropColor(QStringLiteral("lineColor"));
            LineWidth = style->PropInteger(QStringLiteral("lineWidth"));
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kSepSender, QStringLiteral("Err@Event_Open:") + QString::fromUtf8(e.what()));
    }
    setCursor(ProjectCursors::HandCURS());
    // Emitted before Redraw, so colours that a directly connected owner sets here are in the first
    // picture.
    emit Open();
    Redraw();
}

// Needed after a change of colour or line width, since paintEvent notices only a new size.
void FolderViewerSep::Redraw() {
    BuildPicture();
    update();
}

void FolderViewerSep::BuildPicture() {
    const int w = width();
    const int h = height();
    PicturePtr picture = w > 0 && h > 0 ? Picture::New(w, h, 32) : nullptr;
    if (!picture) {
        // An empty bar drops its picture, and paintEvent then draws nothing.
        LastImg.reset();
        return;
    }
    Graphics& g = picture->Graphics();
    g.SetPenWidth(LineWidth);
    g.SetPenHeight(LineWidth);
    g.SetForeColor(FillColor);
    g.FillRect(0, 0, w, h);
    g.SetForeColor(LineColor);
    // The lines run along the two long edges; a square bar counts as horizontal.
    if (w < h) {
        g.DrawLine(0, 0, 0, h - 1);
        g.DrawLine(w - 1, 0, w - 1, h - 1);
    } else {
        g.DrawLine(0, 0, w - 1, 0);
        g.DrawLine(0, h - 1, w - 1, h - 1);
    }
    // Halves in reals, the fraction dropped: a 127-pixel bar puts the dot at 60, not 61.
    g.FillOval(int(w / 2.0 - kSepDotSize / 2), int(h / 2.0 - kSepDotSize / 2), kSepDotSize, kSepDotSize);
    LastImg = std::move(picture);
}

bool FolderViewerSep::Event_MouseDown(int32_t x, int32_t y) {
    setCursor(ProjectCursors::GravCURS());
    const bool follow = DragableCanvas::Event_MouseDown(x, y);
    // Remembered for mouseReleaseEvent, which gives the hand back after a press the base class did
    // not follow.
    m_refusedPress = !follow;
    return follow;
}

void FolderViewerSep::Event_MouseUp(int32_t, int32_t) { setCursor(ProjectCursors::HandCURS()); }

void FolderViewerSep::showEvent(QShowEvent* event) {
    DragableCanvas::showEvent(event);
    if (!m_opened) Event_Open();
}

void FolderViewerSep::paintEvent(QPaintEvent*) {
    if (!LastImg || LastImg->Width() != width() || LastImg->Height() != height()) BuildPicture();
    if (!LastImg) return;
    QPainter painter(this);
    Graphics::DrawImage(painter, QPointF(0, 0), LastImg->Image());
}

void FolderViewerSep::mouseReleaseEvent(QMouseEvent* event) {
    DragableCanvas::mouseReleaseEvent(event);
    // The button is tested first, so releasing another button leaves the flag set; exchange clears
    // it on the left release.
    if (event->button() == Qt::LeftButton && std::exchange(m_refusedPress, false))
        setCursor(ProjectCursors::HandCURS());
}
