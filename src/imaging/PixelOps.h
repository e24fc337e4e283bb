#pragma once
// The pixel moves every decode of the module shares, each on the calling thread (Qt's own
// conversions and smooth scaling hand large pictures to Qt's thread pool, where decoding workers
// would queue on each other):
// - Upright: 32-bit pixels (and a deep picture's 16- and 64-bit ones) turned upright from their
//   Exif orientation (1 to 8; others: as stored), into a pooled buffer (PixelPool) or a plain
//   image, in tiles for the quarter turns.
// - Resized: area averaging when shrinking (BoxShrink), bilinear when enlarging.
// - The output forms of a decode: opaque ARGB32 (transparent parts on white), premultiplied
//   ARGB32, or ARGB32 with its alpha as it is.
// A null image when memory runs out. Threads: any.
#include <QImage>
#include <QSize>

#include <cstdint>

namespace PixelOps {

// The stored size of an upright size for an orientation (5 to 8 swap the sides).
QSize Stored(QSize upright, int orientation);

// The upright copy of stored pixels (`stride` bytes a row, 32-bit) in `format`; pooled from
// PixelPool when `pooled`.
QImage Upright(const uint8_t* bits, int width, int height, qsizetype stride, int orientation, QImage::Format format,
               bool pooled);
// The same for an image (returned as it is for orientation 1).
QImage Upright(QImage image, int orientation, bool pooled);
// Pixels of 16 or 64 bits (Grayscale16, RGBX64, RGBA64) turned upright the same way, in their own
// format; the image itself for orientation 1, a null image for another depth.
QImage UprightDeep(const QImage& image, int orientation);

QImage Resized(const QImage& image, QSize size);

// ARGB32, every pixel opaque: transparent parts blended on white (in place where the image is
// ours alone).
QImage OpaqueOnWhite(QImage image);
// ARGB32_Premultiplied (opaque pictures are only relabelled).
QImage Premultiplied(QImage image);
// ARGB32 with the alpha as read (opaque pictures are only relabelled).
QImage Straight(QImage image);

}  // namespace PixelOps
