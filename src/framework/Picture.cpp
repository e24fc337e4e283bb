/*
 * Holds an image as 32-bit colour pixels with an optional second picture as its mask, whose 8-bit
 * levels run from 0 (opaque) to 255 (transparent). Alpha is split off into the mask when an image
 * comes in and joined to the colours again when a part goes out. Cropping, cloning and making
 * white transparent all go through one rectangle copy. A deeper version of the pixels can travel
 * along; it is handed out only while the image and the mask still have the cache keys noted when
 * it was set.
 */
#include "framework/Picture.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <new>

#include "framework/Graphics.h"

namespace {
// Opacity from a mask level: black (0) is opaque.
inline int opacityOf(uchar maskLevel) { return 255 - maskLevel; }

// Null until a maker is set; NewLevels then allocates a plain QImage.
std::atomic<Picture::LevelsMaker> g_levelsMaker{nullptr};
}  // namespace

void Picture::SetLevelsMaker(LevelsMaker maker) { g_levelsMaker.store(maker); }

QImage Picture::NewLevels(QSize size) {
    // Loaded once, so a maker taken away by another thread between test and call cannot leave a
    // null pointer here.
    if (const LevelsMaker maker = g_levelsMaker.load()) {
        QImage levels = maker(size);
        // Callers write whole rows by width and height, so an answer of another size or format is
        // dropped for a plain image. The levels may be uninitialised either way: the caller must
        // fill them or write each one.
        if (!levels.isNull() && levels.format() == QImage::Format_Grayscale8 && levels.size() == size) return levels;
    }
    return QImage(size, QImage::Format_Grayscale8);
}

Picture::Picture(int width, int height, bool isMask)
    : m_graphics(std::make_unique<::Graphics>(*this)), m_isMask(isMask) {
    // A size of 0 by 0 makes an empty shell on purpose; FromQImage, SetMaskLevels and CopyRect
    // then put finished pixels into it without paying for a fill.
    if (width < 1 || height < 1) return;
    m_image = isMask ? NewLevels(QSize(width, height)) : QImage(width, height, QImage::Format_ARGB32);
    if (m_image.isNull()) return;
    // A picture starts white, a mask black (opaque everywhere).
    if (isMask)
        m_image.fill(0);
    else
        m_image.fill(0xFFFFFFFFu);
}

Picture::~Picture() = default;

// The depth is ignored: the pixels are 32-bit whatever is asked. Both a null image and a bad_alloc
// come out as null.
PicturePtr Picture::New(int width, int height, int /*depth*/) {
    if (width < 1 || height < 1) return nullptr;
    try {
        auto pic = std::make_shared<Picture>(width, height, false);
        return pic->IsNull() ? nullptr : pic;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PicturePtr Picture::FromQImage(QImage image) {
    if (image.isNull()) return nullptr;
    try {
        auto pic = std::make_shared<Picture>(0, 0, false);
        // Asked before the conversion, because ARGB32 reports an alpha channel for any image.
        const bool alpha = image.hasAlphaChannel();
        QImage argb = std::move(image).convertToFormat(QImage::Format_ARGB32);
        if (argb.isNull()) return nullptr;
        if (alpha && !ImageIsOpaque(argb)) {
            const int width = argb.width(), height = argb.height();
            // Every level is written below: no black fill first.
            auto mask = std::make_shared<Picture>(0, 0, true);
            mask->m_image = NewLevels(argb.size());
            if (mask->IsNull()) return nullptr;
            for (int y = 0; y < height; ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
                uchar* m = mask->m_image.scanLine(y);
                for (int x = 0; x < width; ++x) {
                    // The level must be read before the next line forces the pixel opaque. Alpha
                    // 64 gives level 191, and the pixel keeps its colour with alpha 255.
                    m[x] = uchar(255 - qAlpha(row[x]));
                    row[x] |= 0xFF000000u;
                }
            }
            pic->m_mask = std::move(mask);
        }
        pic->m_image = std::move(argb);
        return pic;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Only a positive answer is remembered, under the image's cache key, which changes when the pixels
// are written. An image with a translucent pixel is scanned again at each call.
bool Picture::PixelsOpaque() const {
    const qint64 key = m_image.cacheKey();
    if (key != 0 && key == m_opaqueKey) return true;
    if (!ImageIsOpaque(m_image)) return false;
    m_opaqueKey = key;
    return true;
}

int64_t Picture::SizeInBytes() const {
    int64_t bytes = int64_t(m_image.sizeInBytes());
    if (m_mask) bytes += int64_t(m_mask->m_image.sizeInBytes());
    if (!m_deep.isNull()) bytes += int64_t(m_deep.sizeInBytes());
    return bytes;
}

// An unsuitable or null image clears the deep pixels set before.
void Picture::SetDeepPixels(QImage deep) {
    const QImage::Format f = deep.format();
    const bool usable = !m_isMask && !deep.isNull() && deep.size() == m_image.size() &&
                        (f == QImage::Format_RGBA64 || f == QImage::Format_RGBX64 || f == QImage::Format_Grayscale16);
    m_deep = usable ? std::move(deep) : QImage();
    m_deepOf = m_image.cacheKey();
    m_deepMaskOf = m_mask ? m_mask->m_image.cacheKey() : 0;
}

// Painting on the image or the mask, or gaining, losing or replacing the mask, changes a key and
// gives a null image here. The stale pixels stay in memory and still count in SizeInBytes.
QImage Picture::DeepPixels() const {
    if (m_deep.isNull() || m_image.cacheKey() != m_deepOf) return QImage();
    if ((m_mask ? m_mask->m_image.cacheKey() : 0) != m_deepMaskOf) return QImage();
    return m_deep;
}

// A mask has no mask of its own. A newly created one is all 0, so the picture looks the same until
// something is drawn into it.
PicturePtr Picture::Mask(bool create) {
    if (m_isMask || IsNull()) return nullptr;
    if (!m_mask && create) {
        auto mask = std::make_shared<Picture>(Width(), Height(), true);
        if (mask->IsNull()) return nullptr;
        m_mask = std::move(mask);
    }
    return m_mask;
}

bool Picture::SetMaskLevels(QImage levels) {
    if (m_isMask || IsNull() || levels.format() != QImage::Format_Grayscale8 || levels.size() != m_image.size()) return false;
    try {
        // Built completely before it replaces the old mask, so running out of memory leaves the
        // picture as it was.
        auto mask = std::make_shared<Picture>(0, 0, true);
        mask->m_image = std::move(levels);
        m_mask = std::move(mask);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Picture::ApplyMask(const Picture& maskSource) {
    if (m_isMask || IsNull() || maskSource.IsNull()) return;
    auto mask = std::make_shared<Picture>(Width(), Height(), true);
    if (mask->IsNull()) return;
    {
        QPainter p(&mask->m_image);
        // Drawn unscaled from the top left, without the source's own mask. With a source 50 wide
        // on a picture 80 wide, columns 50 to 79 keep level 0 and stay opaque.
        p.drawImage(0, 0, maskSource.m_image);
    }
    m_mask = std::move(mask);
}

QImage Picture::ToQImageWithAlpha() const {
    if (IsNull()) return QImage();
    return partWithAlpha(m_image.rect());
}

PicturePtr Picture::Clone() const {
    if (IsNull()) return nullptr;
    PicturePtr copy = CopyRect(0, 0, Width(), Height());
    // CopyRect leaves the deep pixels behind; setting them again ties them to the copy's own cache
    // keys.
    if (copy) copy->SetDeepPixels(DeepPixels());
    return copy;
}

PicturePtr Picture::WithWhiteTransparent() const {
    if (IsNull() || m_isMask) return nullptr;
    PicturePtr copy = Clone();
    if (!copy) return nullptr;
    const PicturePtr mask = copy->Mask(true);
    if (!mask || mask->IsNull()) return nullptr;
    QImage& levels = mask->m_image;
    for (int y = 0; y < m_image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        // Writing here changes the mask's cache key, so the copy no longer hands out deep pixels.
        // Pixels that are not exactly white keep the level they had.
        uchar* maskRow = levels.scanLine(y);
        for (int x = 0; x < m_image.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu) maskRow[x] = 255;
    }
    return copy;
}

PicturePtr Picture::NewVeil(int width, int height, Color color, int maskLevel) {
    PicturePtr veil = New(width, height);
    if (!veil) return nullptr;
    veil->m_image.fill(qRgb(color.Red, color.Green, color.Blue));
    const PicturePtr mask = veil->Mask(true);
    if (!mask || mask->IsNull()) return nullptr;
    // A level of 300 becomes 255 (invisible) and -5 becomes 0 (solid).
    mask->m_image.fill(uchar(std::clamp(maskLevel, 0, 255)));
    return veil;
}

PicturePtr Picture::CopyRect(int x, int y, int w, int h) const {
    if (IsNull() || w < 1 || h < 1) return nullptr;
    try {
        // The result is w by h even where the rectangle leaves the picture. From a picture 100
        // wide, x 90 and w 20 overlap in columns 90 to 99, which land in columns 0 to 9; the rest
        // stays white. With x -5 the overlap lands at column 5.
        const QRect overlap = QRect(x, y, w, h).intersected(m_image.rect());
        std::shared_ptr<Picture> pic;
        if (overlap == QRect(x, y, w, h)) {
            // Wholly inside: one copy of the pixels, nothing to paint first.
            pic = std::make_shared<Picture>(0, 0, m_isMask);
            pic->m_image = m_image.copy(overlap);
            if (pic->IsNull()) return nullptr;
        } else {
            pic = std::make_shared<Picture>(w, h, m_isMask);
            if (pic->IsNull()) return nullptr;
            // QImage::copy fills the part outside the source with 0: repaint it as white (and, for
            // the mask, transparent) by copying only the overlap.
            if (m_isMask) pic->m_image.fill(255);
        }
        if (!overlap.isEmpty() && overlap != QRect(x, y, w, h)) {
            QPainter p(&pic->m_image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(overlap.topLeft() - QPoint(x, y), m_image, overlap);
        }
        if (m_mask) {
            auto mask = std::make_shared<Picture>(w, h, true);
            if (mask->IsNull()) return nullptr;
            // The constructor made the mask opaque; the area outside the source must be
            // transparent instead.
            mask->m_image.fill(255);
            if (!overlap.isEmpty()) {
                QPainter p(&mask->m_image);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(overlap.topLeft() - QPoint(x, y), m_mask->m_image, overlap);
            }
            pic->m_mask = std::move(mask);
        }
        return pic;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QImage Picture::partWithAlpha(const QRect& part) const {
    if (m_isMask) return m_image.copy(part).convertToFormat(QImage::Format_ARGB32);
    // The whole picture without a mask is returned sharing its pixels, with no copy made.
    if (!m_mask) return part == m_image.rect() ? m_image : m_image.copy(part);
    QImage out = m_image.copy(part);
    const int width = out.width();
    const int height = out.height();
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The part must lie inside the picture: the mask row is read from part.x() on without a
        // check. Level 191 turns back into alpha 64.
        const uchar* m = m_mask->m_image.constScanLine(part.y() + y) + part.x();
        for (int x = 0; x < width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | (QRgb(opacityOf(m[x])) << 24);
    }
    return out;
}

// Black pixels carrying only the mask's opacity. A null image means there is no mask to take a
// shape from, or that memory ran out.
QImage Picture::partSilhouette(const QRect& part) const {
    if (m_isMask || !m_mask) return QImage();
    QImage out(part.size(), QImage::Format_ARGB32);
    if (out.isNull()) return out;
    const int width = out.width();
    const int height = out.height();
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = m_mask->m_image.constScanLine(part.y() + y) + part.x();
        for (int x = 0; x < width; ++x) row[x] = QRgb(opacityOf(m[x])) << 24;
    }
    return out;
}
