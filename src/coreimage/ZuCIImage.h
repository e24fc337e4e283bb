#pragma once
// An image of the filter engine: a recipe that makes premultiplied ARGB32 pixels on first use and
// keeps them. An image may instead be held as a picture's straight colours and mask (a masked
// picture's input, and what per-pixel colour filters make of it): its premultiplied pixels are then
// made from them only when a kernel asks for them, and results are placed from the straight form. Its extent is in Core Image units (origin lower left, y up); UnitScale pixels stand
// for one unit, so a picture reduced once for a preview keeps the extent, relative points and
// archived lengths of the full picture while it renders only its reduced pixels.
//
// Ownership: shared (ZuCIImagePtr); an output keeps its input alive. Threads: immutable once made;
// Pixels may be called from any number of threads at once (the first call renders, the others
// wait for it). Failure: a render that throws throws again on every call.
#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

namespace ZuCoreImage {

struct Extent {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A picture's own pixels: straight colours (ARGB32, their alpha bytes not looked at) and its mask
// (Grayscale8 of the same size, white transparent).
struct StraightPixels {
    QImage colours;
    QImage mask;
};

class ZuCIImage;
using ZuCIImagePtr = std::shared_ptr<const ZuCIImage>;

class ZuCIImage {
public:
    // An image over ready pixels (converted to premultiplied ARGB32 when they are not).
    static ZuCIImagePtr FromPixels(const QImage& pixels, double unitScale = 1.0);
    // An image rendered on first use; `make` must answer pixels of PixelWidth x PixelHeight.
    static ZuCIImagePtr FromRecipe(Extent extent, double unitScale, std::function<QImage()> make);
    // The same, with a second recipe that answers the pixels as a picture's colours and mask
    // directly (Kernels::PlacedPixels of make's pixels, the same bytes, made without them).
    static ZuCIImagePtr FromRecipe(Extent extent, double unitScale, std::function<QImage()> make,
                                   std::function<StraightPixels()> makePlaced);
    // An image over a picture's colours and mask (shared, not copied), at unit scale.
    static ZuCIImagePtr FromStraight(StraightPixels pixels);
    // An image held straight, made on first use; `make` must answer colours and a mask of
    // PixelWidth x PixelHeight.
    static ZuCIImagePtr FromStraightRecipe(Extent extent, double unitScale, std::function<StraightPixels()> make);

    const Extent& GetExtent() const { return m_extent; }
    double UnitScale() const { return m_unitScale; }
    int PixelWidth() const;
    int PixelHeight() const;
    const QImage& Pixels() const;
    // The pixels of an image, rendered if need be; moved out of it when the caller held the only
    // pointer to it (nobody can ask it again), shared otherwise.
    static QImage TakePixels(ZuCIImagePtr image);
    // The pixels as a picture's colours and mask (Kernels::PlacedPixels: a null mask when opaque):
    // from the image's own recipe for them when the caller held the only pointer and its pixels
    // were not made, else from its pixels.
    static StraightPixels TakePlaced(ZuCIImagePtr image);
    // Whether the image is held as straight colours and a mask.
    bool HoldsStraight() const { return m_holdsStraight; }
    // Its straight colours and mask, made if need be (nulls for an image not held straight).
    const StraightPixels& Straight() const;

    ZuCIImage(Extent extent, double unitScale, std::function<QImage()> make);

private:
    Extent m_extent;
    double m_unitScale = 1.0;
    mutable std::once_flag m_once;
    mutable std::function<QImage()> m_make;
    mutable QImage m_pixels;
    bool m_holdsStraight = false;
    mutable std::once_flag m_straightOnce;
    mutable std::function<StraightPixels()> m_makeStraight;
    std::function<StraightPixels()> m_makePlaced;
    mutable StraightPixels m_straight;
};

// Pixel count of a side: the extent side times the unit scale, rounded, at least 1 for a
// positive side.
int PixelSide(double units, double unitScale);

}  // namespace ZuCoreImage
