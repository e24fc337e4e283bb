#pragma once
// The pixel kernels of the engine: pure functions from premultiplied ARGB32 pixels and already
// clamped parameters to new pixels of the same size. Lengths and positions are in pixels of the
// picture handed in, rows counted from the top (the callers turn Core Image's y-up units into
// them). Edges are extended: a sample outside the picture takes the nearest edge pixel.
//
// Threads: any; each call spreads its rows over the editing steps' band pool (PicEditBands) with
// the calling thread taking a share. Every result is the same on any number of threads.
// Failure: std::bad_alloc when the picture cannot be made; a null input gives a null result.
#include <QImage>

#include <cstdint>

#include "coreimage/ZuCIImage.h"

namespace ZuCoreImage::Kernels {

struct Point {
    double x = 0;
    double y = 0;  // rows from the top, pixel centres at n + 0.5
};

// Gaussian blur of standard deviation sigma (three box passes above 2 pixels, a sampled kernel
// below): O(1) per pixel whatever sigma.
QImage GaussianBlur(const QImage& src, double sigma);
QImage UnsharpMask(const QImage& src, double sigma, double intensity);
QImage Bloom(const QImage& src, double sigma, double intensity);
QImage Gloom(const QImage& src, double sigma, double intensity);
QImage EdgeWork(const QImage& src, double sigma);
QImage Edges(const QImage& src, double intensity);
QImage NoiseReduction(const QImage& src, double noiseLevel, double sharpness);
QImage MotionBlur(const QImage& src, double radius, double angleInRows);
QImage ZoomBlur(const QImage& src, Point center, double amount);
// Whether the zoom blur, the blurs, the noise reduction, the kaleidoscope, the triangle tile and the
// cell filters may work on eight (the cells: four) pixels at once with AVX2 where the processor has
// it (on by default). Either way the bytes are the same; tests compare the two.
void UseEightAtOnce(bool on);

// The colour kernels change each pixel by itself. With a straight mask, src is a picture's straight
// colours (their alpha bytes not looked at) and the mask (Grayscale8, src's size) its transparency:
// the answer is the new straight colours, opaque ARGB32, white where the mask is white (as an
// un-premultiplied clear pixel is), so that a masked picture is changed without premultiplying.
QImage ColorControls(const QImage& src, double saturation, double brightness, double contrast, const QImage* straightMask = nullptr);
QImage ExposureAdjust(const QImage& src, double ev, const QImage* straightMask = nullptr);
QImage GammaAdjust(const QImage& src, double power, const QImage* straightMask = nullptr);
QImage HueAdjust(const QImage& src, double angle, const QImage* straightMask = nullptr);
QImage SepiaTone(const QImage& src, double intensity, const QImage* straightMask = nullptr);
QImage ColorPosterize(const QImage& src, double levels, const QImage* straightMask = nullptr);

QImage Pixellate(const QImage& src, Point center, double scale);
// The seed places the cells; callers derive it from the parameters in Core Image units, so that a
// reduced picture gets the same layout scaled.
QImage Crystallize(const QImage& src, Point center, double radius, uint32_t seed);
QImage Pointillize(const QImage& src, Point center, double radius, uint32_t seed);
uint32_t SeedOf(double value);
// The angle turns counter-clockwise on the screen (Core Image's sense).
QImage Kaleidoscope(const QImage& src, Point center, int count, double angle);
QImage TriangleTile(const QImage& src, Point center, double angle, double width);

// The picture as premultiplied ARGB32 (on the editing pool: Qt's conversion would use its global
// pool); a picture already in that format is shared, not copied.
QImage Premultiplied(const QImage& src);
// A picture's colours with its mask's opacity (255 - level) as alpha, premultiplied; a null mask
// gives Premultiplied(colours). The mask has the colours' size.
QImage PremultipliedWithMask(const QImage& colours, const QImage& mask);
// Puts premultiplied pixels in place of an ARGB32 picture's with their top-left corner at (x, y),
// unscaled (the part outside is left out): colours un-premultiplied (what is fully transparent
// becomes white). With a mask (Grayscale8, the colours' size) the colours become opaque and the
// mask takes the opacity (255 - alpha); without one the colours keep their alpha byte, and the
// answer tells whether any of them is below 255. src may be the colours themselves (in place).
bool PlaceUnpremultiplied(const QImage& src, QImage& colours, QImage* mask, int x, int y);
// Draws premultiplied pixels over an ARGB32 picture (source over) with their top-left corner at
// (x, y), unscaled; the part outside the picture is left out.
void DrawOver(const QImage& src, QImage& dst, int x, int y);
// Puts a picture's straight colours and mask in place of an ARGB32 picture's colours and mask
// (Grayscale8, the colours' size; null: the levels are not written) with their top-left corner at
// (x, y), unscaled (the part outside is left out); the colours become opaque, white where clear.
void PlaceStraight(const StraightPixels& src, QImage& colours, QImage* mask, int x, int y);
// Within the part of an ARGB32 picture: the alpha bytes become the mask's levels (255 - alpha) and
// the colours opaque. The mask is Grayscale8 of the colours' size.
void SplitAlpha(QImage& colours, QImage& mask, const QRect& part);
// Whether every level of a mask within the part is 0 (opaque).
bool AllLevelsZero(const QImage& mask, const QRect& part);
// A Grayscale8 image from the pixel pool (its bytes not written yet), as mask of a result; null
// when no memory can be had.
QImage NewLevels(int width, int height);

// Premultiplied pixels as a picture's colours and mask, what PlaceUnpremultiplied puts in a
// picture with a mask (in their own buffer when nobody else holds it); opaque pixels keep their
// bytes and give a null mask.
StraightPixels PlacedPixels(QImage pixels);
// Kernels that read a picture held straight (its colours and mask) and answer their result as
// PlacedPixels of the kernel's premultiplied result on PremultipliedWithMask(colours, mask), the
// same bytes, converting row by row while in cache; null colours where they take no such road
// (the caller then takes the kernel's own).
StraightPixels PixellatePlaced(const StraightPixels& src, Point center, double scale);
StraightPixels MotionBlurPlaced(const StraightPixels& src, double radius, double angleInRows);
StraightPixels EdgesPlaced(const StraightPixels& src, double intensity);
StraightPixels CrystallizePlaced(const StraightPixels& src, Point center, double radius, uint32_t seed);
StraightPixels GaussianBlurPlaced(const StraightPixels& src, double sigma);
StraightPixels EdgeWorkPlaced(const StraightPixels& src, double sigma);
StraightPixels NoiseReductionPlaced(const StraightPixels& src, double noiseLevel, double sharpness);

// Area-weighted resampling to the given size (smooth both ways).
QImage Resample(const QImage& src, int width, int height);

}  // namespace ZuCoreImage::Kernels
