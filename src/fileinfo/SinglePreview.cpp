#include "fileinfo/SinglePreview.h"

#include <QPainter>

#include <new>

#include "framework/FolderItem.h"
#include "imaging/DecodeLimits.h"
#include "imaging/Imaging.h"
#include "platform/OSLib.h"

namespace SinglePreview {

QImage Make(const FolderItem& file, int width, int height, bool boxed) {
    if (file.IsNull() || width < 1 || height < 1) return {};
    Imaging::Request request;
    request.box = QSize(width, height);
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    request.scaleToFit = true;
    request.embeddedThumbnail = true;
    request.parallel = true;
    DecodeLimits limits;
    limits.maxPixels = OSLib::PixelBudget();
    try {
        const Imaging::Decoded d = Imaging::Reduced(file, request, limits);
        // A picture cut short shows grey where data was missing: no preview then.
        if (d.status != Imaging::Status::Ok || d.image.isNull() || d.partial) return {};
        if (!boxed) return d.image;
        QImage canvas(width, height, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.drawImage((width - d.image.width()) / 2, (height - d.image.height()) / 2, d.image);
        return canvas;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace SinglePreview
