/*
 * Makes an image's pixels on demand and keeps them in up to two forms, premultiplied and straight,
 * each behind its own once flag. Images over ready pixels spend the matching flag at construction,
 * so a reader goes straight to the stored data. For an image held straight, Pixels calls Straight
 * inside its own once block; Straight never calls back, so the two flags cannot wait on each
 * other. The Take functions consume the pointer they are given.
 */
#include "coreimage/ZuCIImage.h"

#include <cmath>

#include "coreimage/ZuCIKernels.h"

namespace ZuCoreImage {

int PixelSide(double units, double unitScale) {
    const double v = units * unitScale;
    // Written as a negation so that NaN gives 0 too.
    if (!(v > 0)) return 0;
    // The cap keeps the rounded value within int. A side of 101 units at 0.25 gives 25; a side of
    // 1 gives 0.25, rounded to 0 and raised to 1.
    return std::max(1, int(std::lround(std::min(v, 1e9))));
}

ZuCIImage::ZuCIImage(Extent extent, double unitScale, std::function<QImage()> make)
    : m_extent(extent), m_unitScale(unitScale), m_make(std::move(make)) {}

ZuCIImagePtr ZuCIImage::FromPixels(const QImage& pixels, double unitScale) {
    QImage p = Kernels::Premultiplied(pixels);
    // Dividing here lets PixelSide come back to the same count: 50 pixels at scale 0.5 span 100
    // units.
    const Extent e{0, 0, p.width() / unitScale, p.height() / unitScale};
    auto image = std::make_shared<ZuCIImage>(e, unitScale, nullptr);
    image->m_pixels = std::move(p);
    std::call_once(image->m_once, [] {});
    return image;
}

ZuCIImagePtr ZuCIImage::FromRecipe(Extent extent, double unitScale, std::function<QImage()> make) {
    return std::make_shared<ZuCIImage>(extent, unitScale, std::move(make));
}

ZuCIImagePtr ZuCIImage::FromRecipe(Extent extent, double unitScale, std::function<QImage()> make,
                                   std::function<StraightPixels()> makePlaced) {
    auto image = std::make_shared<ZuCIImage>(extent, unitScale, std::move(make));
    image->m_makePlaced = std::move(makePlaced);
    return image;
}

ZuCIImagePtr ZuCIImage::FromStraight(StraightPixels pixels) {
    const Extent e{0, 0, double(pixels.colours.width()), double(pixels.colours.height())};
    auto image = std::make_shared<ZuCIImage>(e, 1.0, nullptr);
    image->m_holdsStraight = true;
    image->m_straight = std::move(pixels);
    std::call_once(image->m_straightOnce, [] {});
    return image;
}

ZuCIImagePtr ZuCIImage::FromStraightRecipe(Extent extent, double unitScale, std::function<StraightPixels()> make) {
    auto image = std::make_shared<ZuCIImage>(extent, unitScale, nullptr);
    image->m_holdsStraight = true;
    image->m_makeStraight = std::move(make);
    return image;
}

const StraightPixels& ZuCIImage::Straight() const {
    std::call_once(m_straightOnce, [this] {
        if (m_makeStraight) m_straight = m_makeStraight();
        m_makeStraight = nullptr;  // drops the input it held
    });
    return m_straight;
}

int ZuCIImage::PixelWidth() const { return PixelSide(m_extent.width, m_unitScale); }
int ZuCIImage::PixelHeight() const { return PixelSide(m_extent.height, m_unitScale); }

const QImage& ZuCIImage::Pixels() const {
    std::call_once(m_once, [this] {
        if (m_make) {
            // If the recipe throws, the flag stays unset and the recipe is not cleared, so the
            // next call runs it again.
            m_pixels = m_make();
        } else if (m_holdsStraight) {
            // Premultiplied only now: a kernel that mixes pixels asks for them.
            const StraightPixels& s = Straight();
            if (!s.colours.isNull()) m_pixels = Kernels::PremultipliedWithMask(s.colours, s.mask);
        }
        m_make = nullptr;  // drops the input it held
    });
    return m_pixels;
}

QImage ZuCIImage::TakePixels(ZuCIImagePtr image) {
    if (!image) return QImage();
    image->Pixels();
    // The parameter itself counts as one owner: a caller that copies its pointer in instead of
    // moving it gets shared pixels.
    if (image.use_count() == 1) return std::move(image->m_pixels);
    return image->m_pixels;
}

StraightPixels ZuCIImage::TakePlaced(ZuCIImagePtr image) {
    if (!image) return {};
    // Nobody else can ask for its pixels, so none are being made now.
    if (image.use_count() == 1 && image->m_makePlaced && image->m_pixels.isNull()) return image->m_makePlaced();
    // Moved on, since a second pointer here would raise the count and stop TakePixels from moving
    // the pixels out.
    return Kernels::PlacedPixels(TakePixels(std::move(image)));
}

}  // namespace ZuCoreImage
