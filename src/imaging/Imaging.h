#pragma once
// The one road by which the program reads pictures: pure functions of (a file or its bytes, a
// request, the caller's limits) to a result, callable from any thread at once. Nothing here reads
// a setting or a global: the pixel budget and the cancel flag come in DecodeLimits.
// - Header: format, size, orientation, colour model and alpha as the file has them (a CMYK JPEG
//   or TIFF reads as CMYK), frame count, where the Exif, ICC and XMP blocks lie. Reads the file's
//   head only (a WebP's chunk headers through to its Exif chunk).
// - Reduced: the smallest decode at least as large as a box's fit asks (JPEG: DCT scaling, a
//   progressive file up to its DC scans, the parallel decoder for large baseline files, the file
//   read in chunks as far as the decoder gets; WebP: libwebp's scaled decoding; other formats:
//   Qt's readers, scaled while reading where they can), upright.
// - Full: the whole picture in a pooled or huge-page buffer (PixelPool), upright; where asked,
//   a 16-bit file's pixels at their depth as well, from the same decode.
// - Metadata: the raw Exif (TIFF) block and the ICC profile, for writers that keep them.
// The pictures come premultiplied ARGB32 unless the request asks for opaque ARGB32 (transparent
// parts on white) or ARGB32 with its alpha as read. The format table (FormatTable.h) names the
// reader of each format: libjpeg-turbo for JPEG, libwebp for WebP, Qt's readers for the rest.
//
// Limits: a declared size over DecodeLimits::maxPixels is refused (OverBudget) before any pixel
// memory is taken; a set cancel flag ends a decode between rows or scans (Canceled).
// Damage: a file that is no picture is NotPicture; a file whose data ends early gives what was
// decoded with `partial` set (status Ok; a JPEG by libjpeg's account, the rest grey; the formats
// of Qt's readers by their structure, when the reader still answers a picture): callers decide
// whether to show it. Viewing shows it; whatever is to stand for the file (a print, a picture to
// edit, the source of a file written over the original) takes only Whole() pictures.
// Memory: the decoders' workspaces and pooled buffers are kept for the next decode and trimmed to
// one of each after a few seconds without decoding (Workspaces.h).
// Threads: any; nothing is shared but the pools, each behind its own lock. Never throws.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <utility>

#include "platform/GraphicsExporter.h"
#include "imaging/DecodeLimits.h"
#include "imaging/FormatTable.h"
#include "imaging/JpegParallel.h"

class FolderItem;

namespace Imaging {

enum class Status {
    Ok,
    Missing,     // no such regular file, or it cannot be opened or read
    NotPicture,  // no reader of the table knows the data (an empty file too)
    OverBudget,  // the declared size exceeds the caller's pixel budget
    Damaged,     // the reader refused the data
    NoMemory,    // the pixels could not be allocated
    Canceled,    // the caller's flag stopped it
};

enum class ColorModel { Unknown, Gray, Rgb, Cmyk, Indexed };

// Where a block lies in the file: byte offset and length (length 0: none).
struct Place {
    int64_t offset = 0;
    int64_t length = 0;
    bool Found() const { return length > 0; }
};

struct HeaderInfo {
    Status status = Status::Missing;
    ImageFormat format = ImageFormat::Unknown;
    QByteArray formatName;  // Qt's name of the format ("jpeg", "png"...; a plug-in's own for others)
    QSize stored;          // as the file stores it
    QSize size;            // upright (orientation applied)
    int orientation = 1;   // Exif 1..8; others read as 1
    ColorModel colorModel = ColorModel::Unknown;
    bool alpha = false;
    int bitsPerSample = 8;
    int frames = 1;
    bool progressive = false;  // JPEG
    bool ownDecoder = false;   // decoded by the module's own JPEG or WebP code (not Qt's readers)
    // The pixel format a reader gives before any conversion (Qt's readers: their own answer).
    QImage::Format readerFormat = QImage::Format_Invalid;
    Place exif, icc, xmp;
    int64_t fileSize = 0;
};

enum class Pixels {
    Premultiplied,  // ARGB32_Premultiplied
    OpaqueOnWhite,  // ARGB32, transparent parts on white
    Straight,       // ARGB32, alpha as read
};

// How a picture was made.
enum class Via { None, ExifThumbnail, JpegScaled, JpegDcOnly, JpegParallel, JpegFull, Webp, QtReader };

struct Request {
    // Reduced: the upright box the picture is to fill, proportions kept, never enlarged; the
    // decode is at least that fit. Empty: the smallest decode there is.
    QSize box;
    Pixels pixels = Pixels::Premultiplied;
    // Reduced: the decode scaled to the fit exactly (in its stored orientation, then turned).
    bool scaleToFit = false;
    // Reduced: a progressive JPEG is read up to its DC scans (1/8) whatever the box asks.
    bool progressiveAtDc = false;
    // Reduced: the Exif thumbnail of a JPEG when it is at least the fit, of the picture's
    // proportions (within 2 %).
    bool embeddedThumbnail = false;
    // Reduced: a baseline JPEG from 1 MB on is split over the program's thread pool.
    bool parallel = true;
    // Full: the pixels land in a pooled buffer (PixelPool) from 4 MiB on.
    bool pooled = true;
    // Full: a picture of more than 8 bits a component also gives its pixels at that depth
    // (Decoded::deep), from the same one decode that makes the 8-bit picture.
    bool keepDeep = false;
};

struct Decoded {
    Status status = Status::Missing;
    QImage image;              // upright; null unless status is Ok
    HeaderInfo header;
    QSize fitted;              // Reduced: the upright fit of the box (the caller's final size)
    int scaleDenominator = 1;  // JPEG: 1, 2, 4 or 8
    bool dcOnly = false;       // a progressive JPEG read only up to its DC scans
    bool partial = false;      // the data ended early: what was decoded, the rest grey
    Via via = Via::None;
    // Full with keepDeep, a file of 16 bits a component: the picture at that depth, upright as
    // `image` (Format_RGBA64 with straight alpha, RGBX64 or Grayscale16); `image` is made from it.
    // Null otherwise.
    QImage deep;

    // A picture decoded from all of its file's data.
    bool Whole() const { return status == Status::Ok && !partial && !image.isNull(); }
};

// What the picture forms over Full (OSLib's, TOpenImage's) make of a file whose data ends early:
// the picture as far as it was decoded (viewing), or none (a source that is to replace its file).
enum class CutShort { Show, Refuse };

struct MetadataBlocks {
    Status status = Status::Missing;
    // The TIFF block of the Exif data (without JPEG's "Exif\0\0"); for a TIFF file a block made
    // of its first directory's entries that describe the picture and its Exif and GPS directories
    // (ContainerMetadata::TiffExif), never its own structure, which holds its pixels.
    QByteArray exif;
    QByteArray icc;   // the whole ICC profile
    QByteArray xmp;   // the XMP packet (JPEG's APP1, PNG's iTXt, WebP's chunk, TIFF's tag 700)
    // JPEG's APPn and COM segments that are none of the above nor rewritten by a writer
    // (ExportMetadata::jpegSegments): the marker byte, then the payload.
    QList<QByteArray> jpegSegments;
    // PNG's text chunks but XMP's: keyword and text.
    QList<std::pair<QString, QString>> texts;
};

HeaderInfo Header(const FolderItem& file, const DecodeLimits& limits);
HeaderInfo Header(const QByteArray& bytes, const DecodeLimits& limits);

Decoded Reduced(const FolderItem& file, const Request& request, const DecodeLimits& limits);
Decoded Reduced(const QByteArray& bytes, const Request& request, const DecodeLimits& limits);

Decoded Full(const FolderItem& file, const Request& request, const DecodeLimits& limits);
Decoded Full(const QByteArray& bytes, const Request& request, const DecodeLimits& limits);

MetadataBlocks Metadata(const FolderItem& file);
MetadataBlocks Metadata(const QByteArray& bytes);
// What a new file made from this one keeps of it, for the writers (GraphicsExporter::Encode):
// its metadata blocks; nothing when the file cannot be read.
ExportMetadata ExportMetadataOf(const FolderItem& file);

// The size a picture of pictureSize takes in a width x height box, proportions kept, each side at
// least 1; enlarged only with enlarge. An empty size for an empty picture or box.
QSize FitSize(QSize pictureSize, int width, int height, bool enlarge);

const char* StatusText(Status status);

// How the reduced decode splits a large baseline JPEG: its chunks on the program's thread pool,
// one job per core (the picture window's warm-up decodes its sample the same way).
JpegParallel::Options ParallelOptions();

}  // namespace Imaging
