/*
 * Makes a preview through Imaging::Reduced within the pixel budget and, where needed, paints it
 * over the background colour. A null image reports bad arguments, a failed or incomplete decode,
 * or memory running out.
 */
#include "fileinfo/SinglePreview.h"

#include <QPainter>

#include <new>

#include "framework/FolderItem.h"
#include "imaging/DecodeLimits.h"
#include "imaging/Imaging.h"
#include "platform/OSLib.h"

namespace SinglePreview {

QImage Make(const FolderItem& file, int width, int height, bool boxed, const QColor& background) {
    if (file.IsNull() || width < 1 || height < 1) return {};
    const bool onWhite = background == QColor(Qt::white);
    Imaging::Request request;
    request.box = QSize(width, height);
    request.pixels = onWhite ? Imaging::Pixels::OpaqueOnWhite : Imaging::Pixels::Premultiplied;
    request.scaleToFit = true;
    request.embeddedThumbnail = true;
    request.parallel = true;
    DecodeLimits limits;
    limits.maxPixels = OSLib::PixelBudget();
    try {
        const Imaging::Decoded d = Imaging::Reduced(file, request, limits);
        // A picture cut short shows grey where data was missing: no preview then.
        if (d.status != Imaging::Status::Ok || d.image.isNull() || d.partial) return {};
        // Without a box the picture goes out as it is when no background can show through: it was
        // asked for opaque on white, or it has no alpha channel.
        if (!boxed && (onWhite || !d.image.hasAlphaChannel())) return d.image;
        const QSize size = boxed ? QSize(width, height) : d.image.size();
        QImage canvas(size, QImage::Format_ARGB32);
        canvas.fill(background);
        QPainter p(&canvas);
        // Centres the picture: 200 by 100 in a box of 200 by 200 starts at y = 50. Unboxed, both
        // offsets are 0.
        p.drawImage((size.width() - d.image.width()) / 2, (size.height() - d.image.height()) / 2, d.image);
        return canvas;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace SinglePreview
