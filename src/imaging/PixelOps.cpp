/*
 * Turns, scales and changes the alpha form of decoded pixels. The turning functions check the
 * orientation, allocate the destination and leave the copying to one template that walks the
 * source with a start offset and two steps. The alpha functions take their image by value and
 * write through scanLine, so a shared buffer is detached first and other copies of the picture
 * keep their pixels.
 */
#include "imaging/PixelOps.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>

#include "imaging/BoxShrink.h"
#include "imaging/PixelPool.h"

namespace PixelOps {

// Swapping the sides is its own inverse, so the same call also gives the upright size from a
// stored one.
QSize Stored(QSize upright, int orientation) { return orientation >= 5 && orientation <= 8 ? upright.transposed() : upright; }

namespace {

// The stored pixels (P: one pixel of 16, 32 or 64 bits) turned upright into `out`, whose size is
// the upright one.
template <typename P>
void UprightCopy(const uint8_t* bits, int sw, int sh, qsizetype stride, int o, QImage& out) {
    // Steps count pixels, not bytes, so the stride must be a whole multiple of the pixel size; the
    // division would drop a remainder and skew the rows.
    const ptrdiff_t rowP = ptrdiff_t(stride / qsizetype(sizeof(P)));
    const auto* src = reinterpret_cast<const P*>(bits);
    // Output pixel (x, y) is read from origin + y * stepY + x * stepX. Example for orientation 6
    // with 3 x 2 stored pixels and rowP 3: origin is 3, stepX -3 and stepY 1, so the first output
    // row takes source indexes 3 and 0, the left column read from the bottom up.
    ptrdiff_t origin = 0, stepX = 1, stepY = rowP;
    switch (o) {
    case 2: origin = sw - 1, stepX = -1, stepY = rowP; break;
    case 3: origin = ptrdiff_t(sh - 1) * rowP + sw - 1, stepX = -1, stepY = -rowP; break;
    case 4: origin = ptrdiff_t(sh - 1) * rowP, stepX = 1, stepY = -rowP; break;
    case 5: origin = 0, stepX = rowP, stepY = 1; break;
    case 6: origin = ptrdiff_t(sh - 1) * rowP, stepX = -rowP, stepY = 1; break;
    case 7: origin = ptrdiff_t(sh - 1) * rowP + sw - 1, stepX = -rowP, stepY = -1; break;
    case 8: origin = sw - 1, stepX = rowP, stepY = -1; break;
    default: break;
    }
    uint8_t* dstBits = out.bits();
    const qsizetype dstStride = out.bytesPerLine();
    const int dw = out.width(), dh = out.height();
    // Orientations 1 and 4 keep each row's pixels in order, so whole rows are copied; for 4 the
    // negative stepY takes them from the bottom.
    if (stepX == 1) {
        for (int y = 0; y < dh; ++y)
            std::memcpy(dstBits + qsizetype(y) * dstStride, src + origin + ptrdiff_t(y) * stepY, size_t(dw) * sizeof(P));
        return;
    }
    // In a quarter turn, neighbouring output pixels lie a whole source row apart. A tile touches
    // at most 64 source rows, so the cache lines loaded for one output row serve the next ones
    // too. Orientations 2 and 3 also pass through here.
    constexpr int kTile = 64;
    for (int ty = 0; ty < dh; ty += kTile) {
        const int yEnd = std::min(dh, ty + kTile);
        for (int tx = 0; tx < dw; tx += kTile) {
            const int xEnd = std::min(dw, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                auto* dst = reinterpret_cast<P*>(dstBits + qsizetype(y) * dstStride);
                const P* p = src + origin + ptrdiff_t(y) * stepY + ptrdiff_t(tx) * stepX;
                for (int x = tx; x < xEnd; ++x, p += stepX) dst[x] = *p;
            }
        }
    }
}

}  // namespace

QImage Upright(const uint8_t* bits, int sw, int sh, qsizetype stride, int o, QImage::Format format, bool pooled) {
    if (o < 1 || o > 8) o = 1;
    const QSize size = o >= 5 ? QSize(sh, sw) : QSize(sw, sh);
    QImage out = pooled ? PixelPool::Take(size, format) : QImage(size, format);
    if (out.isNull()) return out;
    // Four bytes are moved per pixel whatever `format` says: it only labels the result, no channel
    // is converted, and it must be a 32-bit format.
    UprightCopy<uint32_t>(bits, sw, sh, stride, o, out);
    return out;
}

QImage UprightDeep(const QImage& image, int o) {
    if (image.isNull() || o < 2 || o > 8) return image;
    if (image.depth() != 64 && image.depth() != 16) return QImage();
    const QSize size = o >= 5 ? image.size().transposed() : image.size();
    QImage out(size, image.format());
    if (out.isNull()) return out;
    if (image.depth() == 64)
        UprightCopy<uint64_t>(image.constBits(), image.width(), image.height(), image.bytesPerLine(), o, out);
    else
        UprightCopy<uint16_t>(image.constBits(), image.width(), image.height(), image.bytesPerLine(), o, out);
    // A newly allocated QImage has no colour space, so without this the turned picture would lose
    // its own.
    out.setColorSpace(image.colorSpace());
    return out;
}

QImage Upright(QImage image, int orientation, bool pooled) {
    if (image.isNull() || orientation < 2 || orientation > 8) return image;
    // Pixels already 32 bits wide keep their format, premultiplied or not, because the turn moves
    // whole words.
    if (image.depth() != 32) image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return image;
    return Upright(image.constBits(), image.width(), image.height(), image.bytesPerLine(), orientation, image.format(),
                   pooled);
}

QImage Resized(const QImage& image, QSize size) {
    if (image.size() == size || size.isEmpty() || image.isNull()) return image;
    // Both sides must fit for the shrinking path; 100 x 100 to 200 x 50 is interpolated in both
    // directions.
    if (size.width() <= image.width() && size.height() <= image.height()) return BoxShrink::Shrink(image, size);
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull() || src.isNull()) return QImage();
    const int sw = src.width(), sh = src.height();
    // Splits a source position into two neighbouring indexes and a weight in 1/256 for the second.
    // Callers map pixel centres: enlarging 2 rows to 4, output row 1 lies at 1.5 * 2 / 4 - 0.5 =
    // 0.25, giving rows 0 and 1 with weight 64. Row 3 lies at 1.25 and is clamped to 1, so both
    // indexes are the last row and nothing is read past it.
    auto sample = [](double at, int limit, int* i0, int* i1, int* frac) {
        const double p = std::clamp(at, 0.0, double(limit - 1));
        *i0 = int(p);
        *i1 = std::min(*i0 + 1, limit - 1);
        *frac = int((p - *i0) * 256.0);
    };
    for (int y = 0; y < size.height(); ++y) {
        int y0, y1, fy;
        sample((y + 0.5) * sh / size.height() - 0.5, sh, &y0, &y1, &fy);
        const QRgb* r0 = reinterpret_cast<const QRgb*>(src.constScanLine(y0));
        const QRgb* r1 = reinterpret_cast<const QRgb*>(src.constScanLine(y1));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int x0, x1, fx;
            sample((x + 0.5) * sw / size.width() - 0.5, sw, &x0, &x1, &fx);
            auto mix = [&](int shift) {
                const int a = int(r0[x0] >> shift & 0xFF), b = int(r0[x1] >> shift & 0xFF);
                const int c = int(r1[x0] >> shift & 0xFF), d = int(r1[x1] >> shift & 0xFF);
                const int top = a * (256 - fx) + b * fx, bottom = c * (256 - fx) + d * fx;
                // The two weight pairs each sum to 256, so the total is scaled by 65536; adding
                // half of that rounds. The largest sum, 255 * 65536 + 32768, fits an int and still
                // shifts down to 255.
                return uint32_t((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
            };
            dst[x] = mix(24) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
        }
    }
    return out;
}

namespace {

// Whether the image's pixels are ARGB32 or RGB32 words (alpha byte 0xFF for RGB32).
bool PixelOpsPlainWords(const QImage& image) {
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
}

}  // namespace

QImage OpaqueOnWhite(QImage image) {
    if (image.isNull()) return image;
    switch (image.format()) {
    // Relabelling is enough only because the alpha byte of these pixels is already 0xFF.
    case QImage::Format_RGB32:
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        return image;
    case QImage::Format_ARGB32: break;
    case QImage::Format_ARGB32_Premultiplied: {
        // Premultiplied on white: c + (255 - a).
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(row[x]);
                if (a == 255) continue;
                const int w = 255 - a;
                // Colour 100 at alpha 128 becomes 100 + 127 = 227. The cap matters for pixels
                // whose colour exceeds their alpha, which would otherwise overflow into the next
                // channel. qRgb sets the alpha to 255.
                row[x] = qRgb(std::min(255, qRed(row[x]) + w), std::min(255, qGreen(row[x]) + w),
                              std::min(255, qBlue(row[x]) + w));
            }
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        return image;
    }
    default:
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) return image;
        break;
    }
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 255) continue;
            // Here the colour is not yet weighted by alpha: 100 at alpha 128 gives (12800 + 32385)
            // / 255 = 177, rounded down. At alpha 0 the result is 255 whatever colour the pixel
            // held.
            const int white = 255 * (255 - a);
            row[x] = qRgb((qRed(row[x]) * a + white) / 255, (qGreen(row[x]) * a + white) / 255,
                          (qBlue(row[x]) * a + white) / 255);
        }
    }
    return image;
}

QImage Premultiplied(QImage image) {
    if (image.isNull()) return image;
    if (image.format() == QImage::Format_ARGB32_Premultiplied) return image;
    if (image.format() == QImage::Format_RGB32) {
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return image;
    }
    // RGB32 has returned above, so only ARGB32 goes on to the loop.
    if (!PixelOpsPlainWords(image)) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) row[x] = qPremultiply(row[x]);
    }
    // The label changes after the loop, once the pixels really are premultiplied; converting by
    // label instead would multiply them a second time.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage Straight(QImage image) {
    if (image.isNull()) return image;
    if (image.format() == QImage::Format_RGB32) {
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        return image;
    }
    if (image.format() == QImage::Format_ARGB32) return image;
    // For premultiplied input this divides the alpha out again, which cannot bring back the colour
    // of fully transparent pixels.
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace PixelOps
