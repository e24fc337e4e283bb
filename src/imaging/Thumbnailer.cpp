#include "imaging/Thumbnailer.h"

#include <cstring>
#include <new>
#include <utility>

#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/PixelOps.h"
#include "platform/OSLib.h"

namespace Thumbnailer {
namespace {

Source ThumbnailerSourceOf(Imaging::Via via) {
    switch (via) {
    case Imaging::Via::ExifThumbnail: return Source::ExifThumbnail;
    case Imaging::Via::JpegScaled:
    case Imaging::Via::JpegParallel: return Source::JpegScaled;
    case Imaging::Via::JpegDcOnly: return Source::JpegDcOnly;
    case Imaging::Via::Webp: return Source::WebpScaled;
    case Imaging::Via::QtReader: return Source::ImageReader;
    default: return Source::None;
    }
}

// The last step: the oriented preview as is, or centred on the fixed-size white picture.
Result ThumbnailerFinish(QImage preview, Source source, int width, int height, bool fixedSize) {
    if (preview.isNull()) return {};
    if (preview.format() != QImage::Format_ARGB32) preview = preview.convertToFormat(QImage::Format_ARGB32);
    if (!fixedSize || preview.size() == QSize(width, height)) return {std::move(preview), source};
    const QSize fit = FitSize(preview.size(), width, height, true);
    QImage fitted = PixelOps::Resized(preview, fit);
    if (fitted.format() != QImage::Format_ARGB32) fitted = fitted.convertToFormat(QImage::Format_ARGB32);
    QImage canvas(width, height, QImage::Format_ARGB32);
    if (canvas.isNull() || fitted.isNull()) return {};
    canvas.fill(Qt::white);
    const int x0 = (width - fit.width()) / 2, y0 = (height - fit.height()) / 2;
    for (int y = 0; y < fit.height(); ++y)
        std::memcpy(canvas.scanLine(y0 + y) + size_t(x0) * 4, fitted.constScanLine(y), size_t(fit.width()) * 4);
    return {std::move(canvas), source};
}

}  // namespace

QSize FitSize(QSize pictureSize, int width, int height, bool enlarge) {
    return Imaging::FitSize(pictureSize, width, height, enlarge);
}

Result MakePreview(const FolderItem& file, int width, int height, bool fixedSize) {
    if (file.IsNull() || width < 1 || height < 1) return {};
    Imaging::Request request;
    request.box = QSize(width, height);
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    request.scaleToFit = true;
    request.embeddedThumbnail = true;
    // The thumbnail workers already fill every core.
    request.parallel = false;
    DecodeLimits limits;
    limits.maxPixels = OSLib::PixelBudget();
    try {
        const Imaging::Decoded d = Imaging::Reduced(file, request, limits);
        // A baseline JPEG cut short gives what was decoded, the rest grey (`partial`): the user
        // still tells the photo by it. A file with nothing decoded is no preview (the main
        // thread then draws the type's icon).
        if (d.status != Imaging::Status::Ok) return {};
        return ThumbnailerFinish(d.image, ThumbnailerSourceOf(d.via), width, height, fixedSize);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QImage Preview(const FolderItem& file, int width, int height, bool fixedSize) {
    return MakePreview(file, width, height, fixedSize).image;
}

}  // namespace Thumbnailer
