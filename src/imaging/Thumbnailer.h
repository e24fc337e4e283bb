#pragma once
// Thumbnailer: the program's preview maker for file items. A preview fits width x height with the picture's proportions, upright by its Exif
// orientation (values outside 1..8 read as 1), transparent parts on white:
// - fixed size: a width x height picture, white, the preview centred on it and enlarged to fit
//   when the picture is smaller than the box;
// - otherwise: the preview at its own size, never larger than the picture itself.
// Sources, in order: the embedded Exif thumbnail when it is at least the preview's size (and of
// the picture's proportions), else a scaled decode (DCT scaling for JPEG, only the scans a
// progressive JPEG needs; libwebp's scaled decoding for WebP; Qt's readers for other formats),
// else nothing. All of it is Imaging::Reduced's (Imaging.h); the preview's rules are here.
//
// Threads: Preview may run on any number of threads at once, for the same or different files;
// each call borrows its large buffers from pools kept for the next call (PixelPool.h,
// CoefficientArena.h) and shares beyond them only the atomic pixel budget and the decode memory
// gate (DecodeMemoryGate.h). It never makes a QPixmap or QIcon. A worker that gets a null preview
// hands the item to the main thread, which calls Icon (platform/Thumbnailer.h).
// Failure: a null image for a null, missing, unreadable or non-picture file, a size below 1, a
// declared size over OSLib::PixelBudget(), and a damaged or truncated picture (never a picture
// with a grey remainder). Nothing is logged: a file without a preview is not an error.
#include <QImage>
#include <QPoint>
#include <QString>

#include "platform/Thumbnailer.h"

class FolderItem;

namespace Thumbnailer {

enum class Source {
    None,           // no preview
    ExifThumbnail,  // the thumbnail embedded in the Exif block
    JpegScaled,     // a DCT-scaled JPEG decode
    JpegDcOnly,     // a progressive JPEG read only up to its DC scans (1/8 size)
    ImageReader,    // Qt's image readers (other formats, CMYK JPEGs)
    WebpScaled,     // libwebp's scaled decoding
};

struct Result {
    QImage image;  // Format_ARGB32, opaque; null on failure
    Source source = Source::None;
};

// The preview of the file (see above).
QImage Preview(const FolderItem& file, int width, int height, bool fixedSize);
// The same with the source that made it.
Result MakePreview(const FolderItem& file, int width, int height, bool fixedSize);
// The fixed-size preview without its white surround: the picture fitted to width x height, whose
// place on the white fixed-size preview is FittedPlace (the same pixels there). A null image as
// Preview. Printing draws it alone, so a sheet of paper is not sent the white.
QImage FittedPreview(const FolderItem& file, int width, int height);
// FittedPreview in sRGB: the fitted picture's pixels (and only those) turned from the file's ICC
// profile (ColorProfile::ToSrgb), what a printed contact sheet shows; the profile is read only
// when the decode met one.
QImage FittedPreviewInSrgb(const FolderItem& file, int width, int height);
// A preview of the file (of any size) turned into sRGB from the file's profile, read from its
// header; the preview itself when the file has none, or one that is sRGB.
QImage PreviewInSrgb(const FolderItem& file, const QImage& preview);
// Where a fitted picture of that size stands on the white width x height preview: centred.
QPoint FittedPlace(QSize fitted, int width, int height);

// The size a picture of pictureSize takes in a width x height box, proportions kept, each side at
// least 1; enlarged only with enlarge. An empty size for an empty picture or box.
QSize FitSize(QSize pictureSize, int width, int height, bool enlarge);

}  // namespace Thumbnailer
