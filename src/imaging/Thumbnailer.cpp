/*
 * Makes previews from files through one reduced decode, then shapes the result. The functions that
 * decode check their arguments, run ThumbnailerDecode and give up unless the status is Ok; after
 * that they keep the decoded size, fit it to the box, or centre the fitted picture on a white
 * canvas. A bad_alloc thrown on the way ends in an empty result instead of leaving the function.
 * PreviewInSrgb takes a finished preview instead and hands it back unchanged in that case.
 */
#include "imaging/Thumbnailer.h"

#include <cstring>
#include <new>
#include <utility>

#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/PixelOps.h"
#include "platform/ColorProfile.h"
#include "platform/OSLib.h"

namespace Thumbnailer {
namespace {

// JpegScaled and JpegParallel are reported as one source, and a route without a counterpart here
// as None.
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

// The preview enlarged or reduced to fit the fixed size (as is when it already has that size).
QImage ThumbnailerFitted(QImage preview, int width, int height) {
    if (preview.isNull()) return {};
    if (preview.format() != QImage::Format_ARGB32) preview = preview.convertToFormat(QImage::Format_ARGB32);
    if (preview.size() == QSize(width, height)) return preview;
    // Enlarging is allowed here: in a 200 x 200 box both 400 x 300 and 40 x 30 become 200 x 150.
    QImage fitted = PixelOps::Resized(preview, FitSize(preview.size(), width, height, true));
    if (fitted.format() != QImage::Format_ARGB32) fitted = fitted.convertToFormat(QImage::Format_ARGB32);
    return fitted;
}

// The last step: the oriented preview as is, or centred on the fixed-size white picture.
Result ThumbnailerFinish(QImage preview, Source source, int width, int height, bool fixedSize) {
    if (preview.isNull()) return {};
    if (!fixedSize) {
        if (preview.format() != QImage::Format_ARGB32) preview = preview.convertToFormat(QImage::Format_ARGB32);
        return {std::move(preview), source};
    }
    QImage fitted = ThumbnailerFitted(std::move(preview), width, height);
    if (fitted.isNull()) return {};
    // A picture that fills the box needs no surround, so no canvas is allocated for it.
    if (fitted.size() == QSize(width, height)) return {std::move(fitted), source};
    QImage canvas(width, height, QImage::Format_ARGB32);
    if (canvas.isNull()) return {};
    canvas.fill(Qt::white);
    const QPoint at = FittedPlace(fitted.size(), width, height);
    // Rows are copied as raw 4-byte pixels, which works because both images are ARGB32 and the
    // fitted one is no larger than the canvas. A 200 x 150 picture in a 200 x 200 box starts at
    // row 25.
    for (int y = 0; y < fitted.height(); ++y)
        std::memcpy(canvas.scanLine(at.y() + y) + size_t(at.x()) * 4, fitted.constScanLine(y),
                    size_t(fitted.width()) * 4);
    return {std::move(canvas), source};
}

// The decoded, oriented preview before its last step; status Ok or nothing.
Imaging::Decoded ThumbnailerDecode(const FolderItem& file, int width, int height) {
    Imaging::Request request;
    request.box = QSize(width, height);
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    request.scaleToFit = true;
    request.embeddedThumbnail = true;
    // The thumbnail workers already fill every core.
    request.parallel = false;
    DecodeLimits limits;
    // The budget is read anew for every decode, so a change applies from the next preview on.
    limits.maxPixels = OSLib::PixelBudget();
    return Imaging::Reduced(file, request, limits);
}

}  // namespace

QSize FitSize(QSize pictureSize, int width, int height, bool enlarge) {
    return Imaging::FitSize(pictureSize, width, height, enlarge);
}

Result MakePreview(const FolderItem& file, int width, int height, bool fixedSize) {
    if (file.IsNull() || width < 1 || height < 1) return {};
    try {
        const Imaging::Decoded d = ThumbnailerDecode(file, width, height);
        // A baseline JPEG cut short gives what was decoded, the rest grey (`partial`): the user
        // still tells the photo by it. A file with nothing decoded is no preview (the main
        // thread then draws the type's icon).
        if (d.status != Imaging::Status::Ok) return {};
        return ThumbnailerFinish(d.image, ThumbnailerSourceOf(d.via), width, height, fixedSize);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// Shares its decode and fitting steps with the fixed-size MakePreview, which is why FittedPlace
// can tell where these pixels stand there.
QImage FittedPreview(const FolderItem& file, int width, int height) {
    if (file.IsNull() || width < 1 || height < 1) return {};
    try {
        const Imaging::Decoded d = ThumbnailerDecode(file, width, height);
        if (d.status != Imaging::Status::Ok) return {};
        return ThumbnailerFitted(d.image, width, height);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QImage FittedPreviewInSrgb(const FolderItem& file, int width, int height) {
    if (file.IsNull() || width < 1 || height < 1) return {};
    try {
        const Imaging::Decoded d = ThumbnailerDecode(file, width, height);
        if (d.status != Imaging::Status::Ok) return {};
        QImage fitted = ThumbnailerFitted(d.image, width, height);
        if (!fitted.isNull() && d.header.icc.Found()) fitted = ColorProfile::ToSrgb(fitted, Imaging::Metadata(file).icc);
        return fitted;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QImage PreviewInSrgb(const FolderItem& file, const QImage& preview) {
    if (file.IsNull() || preview.isNull()) return preview;
    try {
        // The header is looked at first, so a file without a profile costs no metadata read.
        if (!Imaging::Header(file, DecodeLimits()).icc.Found()) return preview;
        return ColorProfile::ToSrgb(preview, Imaging::Metadata(file).icc);
    } catch (const std::bad_alloc&) {
        return preview;
    }
}

QPoint FittedPlace(QSize fitted, int width, int height) {
    // Integer division puts an odd pixel on the right or bottom: a width of 101 in 200 leaves 49
    // on the left and 50 on the right.
    return QPoint((width - fitted.width()) / 2, (height - fitted.height()) / 2);
}

QImage Preview(const FolderItem& file, int width, int height, bool fixedSize) {
    return MakePreview(file, width, height, fixedSize).image;
}

}  // namespace Thumbnailer
