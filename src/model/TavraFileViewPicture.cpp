// The picture side of the file cell: building the cached masked picture and plotting the same
// content into another drawing object.
#include "model/TavraFileView.h"

#include "foundation/ErrMng.h"
#include "framework/Graphics.h"
#include "model/CellImageTemplate.h"
#include "model/CellStyle.h"
#include "model/CellStyleGraphics.h"
#include "model/ModelPictures.h"

#include <algorithm>
#include <cmath>

using FileCellGeometry::CellArea;

namespace {
const Color kBlack = RGB(0, 0, 0);
const Color kWhite = RGB(255, 255, 255);

// The white square a content's image stands for, with the image on it.
PicturePtr squareOf(const FileCellContent& content) {
    const PicturePtr square = ModelPictures::NewPicture(content.ImageSquare, content.ImageSquare, 32);
    if (!square) return content.Image;
    square->Graphics().DrawPicture(*content.Image, content.ImageAt.x(), content.ImageAt.y());
    return square;
}

// The side in device pixels a framed square of `size` units is made at: one pixel a unit on
// screens and pictures; on a printer its resolution, but no finer than the picture framed
// (a sheet's previews are made at the sheet's resolution, finer than the screen's, coarser than
// the printer's).
int32_t framedPixels(const Graphics& g, const Picture& image, int32_t size) {
    const double device = g.PrintScale();
    if (device <= 1.0 || size < 1) return size;
    const double own = double(std::max(image.Width(), image.Height())) / size;
    const double scale = std::min(device, own);
    return scale > 1.0 ? int32_t(std::lround(size * scale)) : size;
}
}  // namespace

PicturePtr TavraFileView::CachedFor(bool selected, int32_t width, int32_t height) {
    std::lock_guard lock(BGMutex);
    if (BG && !HasChanged && selected == LastIsSelected && BG->Width() == width && BG->Height() == height)
        return BG;
    return nullptr;
}

PicturePtr TavraFileView::BuildImgView(const FileCellContent& content, int32_t width, int32_t height) {
    if (PicturePtr cached = CachedFor(content.Selected, width, height)) return cached;
    try {
        Width = width;
        Height = height;
        LastIsSelected = content.Selected;
        Position = FileCellGeometry::LayoutPosition(ImgSize);
        {
            std::lock_guard lock(BGMutex);
            BG.reset();
        }
        PicturePtr picture = ModelPictures::NewPicture(width, height, 32);
        if (!picture) return nullptr;
        PicturePtr mask = picture->Mask(true);
        if (!mask) return nullptr;
        Graphics& m = mask->Graphics();
        m.ClearRect(0, 0, width, height);
        m.SetForeColor(kBlack);
        drawContent(picture->Graphics(), &m, picture, content, 0, 0);
        std::lock_guard lock(BGMutex);
        HasChanged = false;
        BG = picture;
        return picture;
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("TvFView"), QStringLiteral("Err@ImgView"));
        std::lock_guard lock(BGMutex);
        BG.reset();
        return nullptr;
    }
}

bool TavraFileView::FramesImage() {
    CellStyleGraphics* drawer = StyleGraphics();
    const std::shared_ptr<CellStyle> style = drawer ? drawer->CellStyleOf() : nullptr;
    return style && style->PropCellTemplate(QStringLiteral("iconTemplate")) != nullptr;
}

void TavraFileView::PlotContent(Graphics& g, const FileCellContent& content, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    Width = width;
    Height = height;
    LastIsSelected = content.Selected;
    Position = FileCellGeometry::LayoutPosition(ImgSize);
    drawContent(g, nullptr, nullptr, content, x, y);
}

void TavraFileView::drawContent(Graphics& g, Graphics* m, const PicturePtr& cellPicture,
                                const FileCellContent& content, int32_t x, int32_t y) {
    CellStyleGraphics* drawer = StyleGraphics();
    const std::shared_ptr<CellStyle> style = drawer ? drawer->CellStyleOf() : nullptr;
    const int32_t size = ImgSize;
    // Without a style the cell draws in the colours and font it finds.
    auto styleColor = [&style, &g](const QString& name) { return style ? style->PropColor(name) : g.ForeColor(); };

    if (style) {
        g.SetTextFont(style->PropString(QStringLiteral("textFont")));
        g.SetTextSize(style->PropInteger(QStringLiteral("textSize")));
    }
    CellArea img = GetImgAria(g);
    CellArea name = GetTextAria(g, content.Name);
    img.X += x;
    img.Y += y;
    name.X += x;
    name.Y += y;

    // The image, fitted one pixel inside its frame.
    const std::shared_ptr<CellImageTemplate> frame =
        style ? style->PropCellTemplate(QStringLiteral("iconTemplate")) : nullptr;
    if (content.Image) {
        const bool inSquare = content.ImageSquare > 0;
        if (frame) {
            // A frame lays out the whole square.
            const PicturePtr image = inSquare ? squareOf(content) : content.Image;
            if (cellPicture)
                frame->DrawImgInto(image, cellPicture, img.X + 1, img.Y + 1, size);
            else
                frame->PlotImgInto(image, g, img.X + 1, img.Y + 1, size, framedPixels(g, *image, size));
            if (m && content.Selected) m->DrawRect(img.X, img.Y, img.Width + 2, img.Height + 2);
        } else {
            // The picture's part of the square lands where it stands on the square.
            const int32_t width = inSquare ? content.ImageSquare : content.Image->Width();
            const int32_t height = inSquare ? content.ImageSquare : content.Image->Height();
            const CellArea dest = FileCellGeometry::FitImage(size, img.X, img.Y, width, height);
            if (inSquare) {
                // The square's white, as a plain fill: it still covers what lies under the square
                // (a name plate reaching down from the cell above).
                const Color found = g.ForeColor();
                g.SetForeColor(kWhite);
                g.FillRect(dest.X, dest.Y, dest.Width, dest.Height);
                g.SetForeColor(found);
            }
            g.DrawPicture(*content.Image, dest.X, dest.Y, dest.Width, dest.Height, -content.ImageAt.x(),
                          -content.ImageAt.y(), width, height);
            if (m) m->FillRect(img.X, img.Y, img.Width + 2, img.Height + 2);
        }
    }

    // The frame.
    g.SetForeColor(styleColor(content.Selected ? QStringLiteral("selectColor") : QStringLiteral("lineColor")));
    g.DrawRect(img.X, img.Y, img.Width + 2, img.Height + 2);

    // The name on its rounded plate; a cell too narrow for it shows neither.
    if (name.Width >= 1 && name.Height >= 1) {
        const int32_t plateX = name.X - 6;
        const int32_t plateWidth = name.Width + 12;
        g.SetForeColor(styleColor(content.Selected ? QStringLiteral("textColor") : QStringLiteral("fillColor")));
        g.FillRoundRect(plateX, name.Y, plateWidth, name.Height, name.Height, name.Height);
        g.SetItalic(ShouldDrawAsPickup);
        if (content.Selected || !drawer) {
            if (style) {
                g.SetForeColor(style->PropColor(QStringLiteral("fillColor")));
                g.SetTextSize(style->PropInteger(QStringLiteral("textSize")));
            }
            g.DrawString(content.Name, name.X, name.Y + g.TextAscent(), name.Width, true);
        } else {
            drawer->DrawString(g, content.Name, name.X, name.Y + g.TextAscent(), name.Width, true);
        }
        if (m) m->FillRoundRect(plateX, name.Y, plateWidth, name.Height, name.Height, name.Height);
    }

    // The label tag in the image's top left corner.
    if (content.HasLabel) {
        g.SetForeColor(content.LabelColor);
        g.FillRect(img.X + 1, img.Y + 1, 32, 12);
    }
}
