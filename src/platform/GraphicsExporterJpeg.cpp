// The JPEG exporter's encoder: the opaque picture (Encode lays a masked one on the colour the
// picture views show behind transparency), with the Exif and XMP of the photo it replaces made
// true for the new picture, its ICC profile and its other segments; and the rewrite of those
// blocks that every writer shares.
#include <QImage>

#include "framework/Picture.h"
#include "platform/GraphicsExporter.h"
#include "platform/GraphicsExporterWriters.h"
#include "platform/JpegWriter.h"
#include "platform/PlatformLog.h"
#include "platform/exif/ExifRewrite.h"
#include "platform/exif/XmpRewrite.h"

namespace GraphicsExporterWriters {

QByteArray KeptBlock(QByteArray (*rewrite)(const QByteArray&, int, int), const QByteArray& block, int width,
                     int height, qsizetype maxBytes, const QString& name) {
    if (block.isEmpty()) return QByteArray();
    const QByteArray kept = rewrite(block, width, height);
    if (kept.isEmpty()) {
        PlatformLog::LogError(QStringLiteral("GraphicsExporter"), name + QStringLiteral("情報が壊れているため引き継ぎません"));
        return QByteArray();
    }
    if (kept.size() > maxBytes) {
        PlatformLog::LogError(QStringLiteral("GraphicsExporter"), name + QStringLiteral("情報が大きすぎるため引き継ぎません"));
        return QByteArray();
    }
    return kept;
}

}  // namespace GraphicsExporterWriters

namespace GraphicsExporterWriters {

QByteArray Jpeg(const Picture& picture, int quality, const ExportMetadata& metadata, QString* error) {
    JpegWriter::Options options;
    options.quality = quality;
    // The pixels written are RGB: a profile of another colour space (a CMYK or grey photo's)
    // would make readers take them for what they are not.
    if (metadata.icc.size() >= 20 && metadata.icc.mid(16, 4) == "RGB ")
        options.icc = metadata.icc;
    else if (!metadata.icc.isEmpty())
        PlatformLog::LogError(QStringLiteral("GraphicsExporter"),
                              QStringLiteral("RGB以外のカラープロファイルは引き継ぎません"));
    options.exif = KeptBlock(ExifRewrite::ForNewPicture, metadata.exif, picture.Width(), picture.Height(),
                             JpegWriter::kMaxExifBytes, QStringLiteral("Exif"));
    options.xmp = KeptBlock(XmpRewrite::ForNewPicture, metadata.xmp, picture.Width(), picture.Height(),
                            JpegWriter::kMaxXmpBytes, QStringLiteral("XMP"));
    for (const QByteArray& segment : metadata.jpegSegments) {
        const uint8_t marker = segment.isEmpty() ? 0 : uint8_t(segment[0]);
        const bool kept = ((marker >= 0xE1 && marker <= 0xEF && marker != 0xE2 && marker != 0xEE) || marker == 0xFE) &&
                          segment.size() - 1 <= JpegWriter::kMaxSegmentBytes;
        if (kept) options.segments << segment;
    }
    return JpegWriter::Encode(picture.Image(), options, error);
}

}  // namespace GraphicsExporterWriters
