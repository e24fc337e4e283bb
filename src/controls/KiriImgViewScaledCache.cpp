// The scaled copy of the picture view: when to make it, where it lies, and how a part is scaled.
#include "controls/KiriImgViewScaledCache.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/KiriImgViewReduce.h"
#include "framework/Picture.h"
#include "platform/HugePageImage.h"

namespace {

// Rows per call of a fitted copy made ahead: under the 128 from which Reduce shares a call out.
constexpr int kScaledCacheFittedBand = 32;

// The picture's pixels seen as RGB32 without a copy: its pixels are opaque ARGB32, whose bytes
// RGB32 shares, and RGB32 blits and scales on Qt's fast paths.
QImage scaledCacheSourceView(const Picture& picture, QRect part = QRect()) {
    const QImage& image = picture.Image();
    if (part.isNull()) part = image.rect();
    return QImage(image.constBits() + qsizetype(part.top()) * image.bytesPerLine() + qsizetype(part.left()) * 4, part.width(),
                  part.height(), image.bytesPerLine(), QImage::Format_RGB32);
}

// The part of a masked picture laid over the background, as opaque RGB32.
QImage scaledCacheComposed(const Picture& picture, const QRect& part, const QColor& background) {
    QImage colour = picture.Image().copy(part).convertToFormat(QImage::Format_ARGB32);
    PicturePtr mask = const_cast<Picture&>(picture).Mask(false);
    if (mask && !mask->IsNull()) {
        const QImage& levels = mask->Image();
        for (int y = 0; y < colour.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(colour.scanLine(y));
            const uchar* m = levels.constScanLine(part.top() + y) + part.left();
            for (int x = 0; x < colour.width(); ++x) row[x] = (row[x] & 0x00FFFFFFu) | (QRgb(255 - m[x]) << 24);
        }
    }
    QImage out(part.size(), QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    p.drawImage(0, 0, colour);
    return out;
}

// The whole picture reduced into target (both factors below 1), in bands small enough for Reduce
// to keep on the calling thread.
void scaledCacheReduceInBands(const Picture& picture, QImage& target) {
    const double kx = double(target.width()) / picture.Width();
    const double ky = double(target.height()) / picture.Height();
    const QImage source = scaledCacheSourceView(picture);
    for (int top = 0; top < target.height(); top += kScaledCacheFittedBand) {
        const QRect band(0, top, target.width(), std::min(kScaledCacheFittedBand, target.height() - top));
        KiriImgViewReduce::Reduce(source, QPoint(0, 0), picture.Image().size(), kx, ky, target, QPoint(0, 0), band);
    }
}

}  // namespace

QSize KiriImgViewScaledCache::MaxSize(const QSize& view) {
    return QSize(std::max(1, view.width() + 2 * (view.width() / 5)), std::max(1, view.height() + 2 * (view.height() / 5)));
}

bool KiriImgViewScaledCache::direct(const Picture& picture, const QSize& scaled) {
    return !picture.HasMask() && scaled == picture.Image().size();
}

void KiriImgViewScaledCache::Clear() {
    m_key = Key();
    m_area = QRect();
    m_image = QImage();
    m_buffer = QImage();
}

QImage KiriImgViewScaledCache::Fitted(const Picture& picture, const QSize& scaled, Urgency urgency) {
    if (picture.IsNull() || picture.HasMask() || scaled.isEmpty()) return QImage();
    if (scaled.width() >= picture.Width() || scaled.height() >= picture.Height()) return QImage();
    if (urgency == Urgency::Ahead) {
        QImage fitted(scaled, QImage::Format_RGB32);
        if (fitted.isNull()) return QImage();
        scaledCacheReduceInBands(picture, fitted);
        return fitted;
    }
    // One call over every row, which Reduce shares out.
    QImage fitted = HugePageImage::Make(scaled, QImage::Format_RGB32);
    if (fitted.isNull()) return QImage();
    KiriImgViewReduce::Reduce(scaledCacheSourceView(picture), QPoint(0, 0), picture.Image().size(),
                              double(scaled.width()) / picture.Width(), double(scaled.height()) / picture.Height(),
                              fitted, QPoint(0, 0), fitted.rect());
    return fitted;
}

bool KiriImgViewScaledCache::ScaleOnThisThread(const Picture& picture, QImage& target) {
    if (picture.IsNull() || picture.HasMask() || target.isNull() || target.depth() != 32) return false;
    // Written as RGB32 whatever the target's 32-bit format: every pixel comes out opaque.
    QImage out(target.bits(), target.width(), target.height(), target.bytesPerLine(), QImage::Format_RGB32);
    if (target.width() < picture.Width() && target.height() < picture.Height()) {
        scaledCacheReduceInBands(picture, out);
        return true;
    }
    const QImage source = scaledCacheSourceView(picture);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, out.size() != source.size());
    const QRectF whole(QPointF(0, 0), QSizeF(out.size()));
    // A bilinear sample depends only on its own position, so the bands join without a seam; a
    // band of this many rows is fewer spans than the painter shares out over threads.
    for (int top = 0; top < out.height(); top += kScaledCacheFittedBand) {
        p.setClipRect(QRect(0, top, out.width(), std::min(kScaledCacheFittedBand, out.height() - top)));
        p.drawImage(whole, source);
    }
    return true;
}

QImage KiriImgViewScaledCache::bufferImage(const QSize& size, const QSize& capacity) {
    if (m_buffer.width() < size.width() || m_buffer.height() < size.height()) {
        const QSize grown = size.expandedTo(capacity).expandedTo(m_buffer.size());
        m_image = QImage();
        m_buffer = QImage();
        m_buffer = QImage(grown, QImage::Format_RGB32);
    }
    // A window onto the buffer's rows; the buffer itself is never shared, so writing stays in it.
    return QImage(m_buffer.bits(), size.width(), size.height(), m_buffer.bytesPerLine(), QImage::Format_RGB32);
}

void KiriImgViewScaledCache::Draw(QPainter& painter, const Picture& picture, const QSize& scaled, const QRect& visible,
                                  const QPoint& at, const QSize& view, const QColor& background) {
    if (picture.IsNull() || visible.isEmpty()) return;
    if (direct(picture, scaled)) {
        m_area = QRect();
        painter.drawImage(at, scaledCacheSourceView(picture), visible);
        return;
    }
    ensure(picture, scaled, visible, view, background);
    painter.drawImage(at, m_image, visible.translated(-m_area.topLeft()));
}

QImage KiriImgViewScaledCache::Part(const Picture& picture, const QSize& scaled, const QRect& visible, const QSize& view,
                                    const QColor& background) {
    if (picture.IsNull() || visible.isEmpty()) return QImage();
    if (direct(picture, scaled)) return scaledCacheSourceView(picture).copy(visible);
    ensure(picture, scaled, visible, view, background);
    return m_image.copy(visible.translated(-m_area.topLeft()));
}

void KiriImgViewScaledCache::ensure(const Picture& picture, const QSize& scaled, const QRect& visible, const QSize& view,
                                    const QColor& background) {
    Key key;
    key.picture = &picture;
    key.image = picture.Image().cacheKey();
    if (PicturePtr mask = const_cast<Picture&>(picture).Mask(false)) key.mask = mask->Image().cacheKey();
    key.scaled = scaled;
    key.view = view;
    key.background = background.rgb();
    const bool sameKey = key == m_key && !m_area.isEmpty();
    if (sameKey && m_area.contains(visible)) return;

    const int mx = view.width() / 5;
    const int my = view.height() / 5;
    const QRect area = visible.adjusted(-mx, -my, mx, my).intersected(QRect(QPoint(0, 0), scaled));
    const bool enlarged = scaled.width() >= picture.Width() && scaled.height() >= picture.Height();
    const bool reduced = scaled.width() < picture.Width() && scaled.height() < picture.Height();
    const QRect overlap = sameKey ? m_area.intersected(area) : QRect();
    const QRect old = m_area;
    // Sized once for the largest area of this view: neither a move nor a zoom step reallocates.
    const bool kept = !m_buffer.isNull() && m_buffer.width() >= area.width() && m_buffer.height() >= area.height();
    QImage target = bufferImage(area.size(), MaxSize(view));
    if (kept && (enlarged || reduced) && !picture.HasMask() && !overlap.isEmpty()) {
        // Bilinear samples and averaged footprints depend only on their own position, so the kept
        // pixels are the ones a full scaling would give; they move within the one buffer (same
        // stride, so every pixel moves by the same number of bytes: rows go in the order that
        // reads before it writes).
        const qsizetype stride = m_buffer.bytesPerLine();
        uchar* base = m_buffer.bits();
        auto offset = [stride](const QRect& in, int x, int y) { return qsizetype(y - in.top()) * stride + qsizetype(x - in.left()) * 4; };
        const qsizetype delta = offset(area, overlap.left(), overlap.top()) - offset(old, overlap.left(), overlap.top());
        const size_t bytes = size_t(overlap.width()) * 4;
        for (int i = 0; i < overlap.height(); ++i) {
            const int y = delta > 0 ? overlap.bottom() - i : overlap.top() + i;
            const qsizetype from = offset(old, overlap.left(), y);
            std::memmove(base + from + delta, base + from, bytes);
        }
        for (const QRect& band : QRegion(area).subtracted(QRegion(overlap)))
            render(target, area, band, picture, scaled, background);
    } else {
        render(target, area, area, picture, scaled, background);
    }
    ++(sameKey ? m_moves : m_remakes);
    m_key = key;
    m_area = area;
    m_image = target;
}

void KiriImgViewScaledCache::render(QImage& target, const QRect& area, const QRect& part, const Picture& picture,
                                    const QSize& scaled, const QColor& background) const {
    const double kx = double(scaled.width()) / picture.Width();
    const double ky = double(scaled.height()) / picture.Height();
    // The source pixels under the part, with a pixel more on each side for the filters.
    const QRect pictureRect = picture.Image().rect();
    const QRect source = QRect(QPoint(int(std::floor(part.left() / kx)) - 1, int(std::floor(part.top() / ky)) - 1),
                               QPoint(int(std::ceil((part.right() + 1) / kx)) + 1, int(std::ceil((part.bottom() + 1) / ky)) + 1))
                             .intersected(pictureRect);
    if (source.isEmpty()) return;
    const QImage pixels =
        picture.HasMask() ? scaledCacheComposed(picture, source, background) : scaledCacheSourceView(picture, source);

    if (kx < 1.0 && ky < 1.0) {
        // Reductions average every covered pixel; bilinear sampling would skip most of them.
        KiriImgViewReduce::Reduce(pixels, source.topLeft(), picture.Image().size(), kx, ky, target, area.topLeft(), part);
        return;
    }
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRect(part.translated(-area.topLeft()));
    if (kx < 1.0 || ky < 1.0) {
        // Reduced one way only (a factor just below 1 truncated differently on the two axes).
        const QSize size(std::max(1, int(std::lround(source.width() * kx))), std::max(1, int(std::lround(source.height() * ky))));
        const QImage reduced = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPoint(int(std::lround(source.left() * kx)) - area.left(), int(std::lround(source.top() * ky)) - area.top()),
                    reduced);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, kx != 1.0 || ky != 1.0);
    p.translate(-area.left(), -area.top());
    p.scale(kx, ky);
    p.drawImage(QPointF(source.left(), source.top()), pixels);
}
