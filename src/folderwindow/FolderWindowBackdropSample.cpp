/*
 * Shrinks a picture by picking pixels, without blending: target positions are mapped back to
 * source columns once, then each target row reads one source row through that table.
 */
#include "folderwindow/FolderWindowBackdropSample.h"

#include <QRgb>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace FolderWindowBackdropSample {

QImage Shrink(const QImage& picture, int longSide) {
    if (picture.isNull() || longSide < 1 || std::max(picture.width(), picture.height()) <= longSide) return picture;
    if (picture.depth() != 32) return picture.scaled(longSide, longSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    // The short side of a very long picture can round down to nothing: 5000 × 2 for a long side of
    // 100 gives 100 × 0, which is raised to 100 × 1.
    const QSize size = picture.size().scaled(longSide, longSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Premultiplied pixels come out straight (what a Picture holds), so no second pass converts them.
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    QImage sampled(size, premultiplied ? QImage::Format_ARGB32 : picture.format());
    if (sampled.isNull()) return sampled;
    const int64_t sourceWidth = picture.width();
    const int64_t sourceHeight = picture.height();
    std::vector<int> columns(size_t(size.width()));
    // The target pixel's centre in source pixels, rounded down. From 1000 to 100 wide, x = 0 gives
    // 1000 / 200 = 5 and x = 99 gives 199000 / 200 = 995, so the index stays below the width.
    for (int x = 0; x < size.width(); ++x) columns[size_t(x)] = int((2 * x + 1) * sourceWidth / (2 * size.width()));
    for (int y = 0; y < size.height(); ++y) {
        const int from = int((2 * int64_t(y) + 1) * sourceHeight / (2 * size.height()));
        const auto* source = reinterpret_cast<const uint32_t*>(picture.constScanLine(from));
        auto* target = reinterpret_cast<uint32_t*>(sampled.scanLine(y));
        if (premultiplied) {
            for (int x = 0; x < size.width(); ++x) {
                const uint32_t pixel = source[columns[size_t(x)]];
                // An opaque pixel is the same in both forms, so it skips the conversion.
                target[x] = qAlpha(pixel) == 255 ? pixel : qUnpremultiply(pixel);
            }
        } else {
            for (int x = 0; x < size.width(); ++x) target[x] = source[columns[size_t(x)]];
        }
    }
    return sampled;
}

}  // namespace FolderWindowBackdropSample
