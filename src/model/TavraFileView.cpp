#include "model/TavraFileView.h"

#include <QFontMetricsF>

#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "model/CellStyle.h"
#include "model/CellStyleGraphics.h"
#include "model/ModelPictures.h"

using FileCellGeometry::CellArea;

namespace {
const QString kPanelPackage = QStringLiteral("app.folderView.panel");
const QString kPickupPackage = QStringLiteral("app.folderView.panel.pickup");
std::atomic<uint64_t> g_fileViewChangeEpoch{0};
}  // namespace

uint64_t TavraFileView::ChangeEpoch() { return g_fileViewChangeEpoch.load(); }

void TavraFileView::ChangeMark::store(bool changed) {
    // The flag first: a drawer that read the epoch after this bump finds the flag set when it asks
    // for the picture; one that read it before sees a newer epoch at its next pass.
    Flag.store(changed);
    if (changed) g_fileViewChangeEpoch.fetch_add(1);
}

TavraFileView::TavraFileView() = default;

TavraFileView::~TavraFileView() = default;

void TavraFileView::Open() { HasChanged = true; }

int32_t TavraFileView::MinWidth() {
    Position = FileCellGeometry::LayoutPosition(ImgSize);
    return FileCellGeometry::MinWidth(Position, ImgSize);
}

int32_t TavraFileView::MinHeight() {
    Position = FileCellGeometry::LayoutPosition(ImgSize);
    return FileCellGeometry::MinHeight(Position, ImgSize, StyleTextSize());
}

void TavraFileView::ReleaseImg() {
    std::lock_guard lock(BGMutex);
    BG.reset();
    HasChanged = true;
}

void TavraFileView::Update() { HasChanged = true; }

bool TavraFileView::IsPointSelectable(int32_t x, int32_t y) {
    PicturePtr picture;
    {
        std::lock_guard lock(BGMutex);
        picture = BG;
    }
    if (!picture) return hitsMeasuredAreas(x, y, 25, true);
    if (x < 0 || y < 0 || x >= picture->Width() || y >= picture->Height()) return false;
    const PicturePtr mask = picture->Mask(false);
    // A picture without a mask is opaque all over.
    if (!mask) return true;
    return mask->Image().constScanLine(y)[x] != 0xFF;
}

int32_t TavraFileView::MaxImgSize() { return FileCellGeometry::MaxImgSize(Width, Height, StyleTextSize()); }

bool TavraFileView::IsPointNameEdit(int32_t x, int32_t y) { return hitsMeasuredAreas(x, y, 22, false); }

CellStyleGraphics* TavraFileView::StyleGraphics() {
    std::unique_ptr<CellStyleGraphics>& drawer = ShouldDrawAsPickup ? SGPickup : SG;
    if (!drawer) drawer = CellStyleGraphics::ForPackage(ShouldDrawAsPickup ? kPickupPackage : kPanelPackage);
    return drawer.get();
}

int32_t TavraFileView::StyleTextSize() {
    CellStyleGraphics* drawer = StyleGraphics();
    const std::shared_ptr<CellStyle> style = drawer ? drawer->CellStyleOf() : nullptr;
    return style ? style->PropInteger(QStringLiteral("textSize")) : 0;
}

CellArea TavraFileView::GetImgAria(Graphics& g) const {
    return FileCellGeometry::ImgArea(Position, ImgSize, Width, Height, g.TextHeight());
}

CellArea TavraFileView::GetTextAria(Graphics& g, const QString& text) const {
    // The framework's whole-pixel string width: a fractional advance cut down to whole pixels
    // would make the condensed drawing shorten every name that fits.
    return FileCellGeometry::TextArea(Position, ImgSize, Width, Height, g.TextHeight(), double(g.StringWidth(text)));
}

bool TavraFileView::hitsMeasuredAreas(int32_t x, int32_t y, int spaces, bool withImage) {
    const PicturePtr measure = ModelPictures::NewPicture(1, 1, 32);
    if (!measure) throw NilObjectException(QStringLiteral("TavraFileView: no measuring picture"));
    Graphics& g = measure->Graphics();
    g.SetTextSize(StyleTextSize());
    if (withImage && FileCellGeometry::ContainsInclusive(GetImgAria(g), x, y)) return true;
    return FileCellGeometry::ContainsInclusive(GetTextAria(g, QString(spaces, QLatin1Char(' '))), x, y);
}
