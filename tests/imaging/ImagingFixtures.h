#pragma once
// The imaging tests' fixture set: one small picture of four coloured quadrants in every format
// and form the module reads (baseline, progressive, restart-marker, grey and CMYK JPEG; PNG with
// alpha and 16-bit; TIFF RGB and CMYK; WebP lossy and lossless with alpha; GIF; BMP; the eight
// Exif orientations; damaged files), written by the codecs themselves (libjpeg-turbo, libwebp,
// Qt's writers) or read from tests/imaging/fixtures where nothing here writes the format.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

#include "imaging/Imaging.h"

namespace imagingfixtures {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Top left, top right, bottom left, bottom right.
const QRgb kQuadrants[4] = {qRgb(200, 40, 40), qRgb(40, 180, 60), qRgb(50, 60, 190), qRgb(220, 200, 60)};

// The upright picture (the top right quadrant half transparent when withAlpha).
QImage Quadrants(bool withAlpha = false);

enum class JpegKind { Baseline, Progressive, Restart, Grey, Cmyk };
QByteArray Jpeg(const QImage& image, JpegKind kind, int quality = 92);
// The JPEG with an APP1 Exif block carrying the orientation (and an APP2 ICC profile when given).
QByteArray WithExif(const QByteArray& jpeg, int orientation, const QByteArray& icc = QByteArray());
// The stored picture whose upright form under `orientation` is `upright`.
QImage StoredFor(const QImage& upright, int orientation);
QByteArray Webp(const QImage& image, bool lossless);
QByteArray Encoded(const QImage& image, const char* format);
QByteArray Fixture(const char* name);

struct Case {
    const char* name;
    QByteArray bytes;
    ImageFormat format;
    QSize stored;
    int orientation;
    Imaging::ColorModel colorModel;
    bool alpha;
    int frames;
    // The picture Qt's reader makes of the bytes, upright, opaque on white: the reference.
    bool haveReference;
};

// Every picture of the set.
std::vector<Case> Pictures();

// The mean of each channel (opaque on white first).
struct Mean {
    double r = 0, g = 0, b = 0;
};
Mean MeanOf(const QImage& image);
// Qt's reader's picture of the bytes, upright by `orientation`, opaque on white.
QImage Reference(const QByteArray& bytes, int orientation);

}  // namespace imagingfixtures
