// The JPEG exporter's encoder: the picture as it is shown (a masked picture on white), with the
// Exif and XMP of the photo it replaces made true for the new picture, its ICC profile and its
// other segments.
#include <QImage>
#include <QPainter>

#include "framework/Picture.h"
#include "platform/GraphicsExporter.h"
#include "platform/GraphicsExporterWriters.h"
#include "platform/JpegWriter.h"
#include "platform/PlatformLog.h"
#include "platform/exif/ExifRewrite.h"
#include "platform/exif/XmpRewrite.h"

namespace {

// A block made true for the new picture by its rewrite, or nothing (logged) when it is damaged or
// too large for its segment.
QByteArray JpegKept(QByteArray (*rewrite)(const QByteArray&, int, int), const QByteArray& block,
                    const Picture& picture, int maxBytes, const QString& name) {
    if (block.isEmpty()) return QByteArray();
    const QByteArray kept = rewrite(block, picture.Width(), picture.Height());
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

}  // namespace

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
    options.exif = JpegKept(ExifRewrite::ForNewPicture, metadata.exif, picture, JpegWriter::kMaxExifBytes,
                            QStringLiteral("Exif"));
    options.xmp = JpegKept(XmpRewrite::ForNewPicture, metadata.xmp, picture, JpegWriter::kMaxXmpBytes,
                           QStringLiteral("XMP"));
    for (const QByteArray& segment : metadata.jpegSegments) {
        const uint8_t marker = segment.isEmpty() ? 0 : uint8_t(segment[0]);
        const bool kept = ((marker >= 0xE1 && marker <= 0xEF && marker != 0xE2 && marker != 0xEE) || marker == 0xFE) &&
                          segment.size() - 1 <= JpegWriter::kMaxSegmentBytes;
        if (kept) options.segments << segment;
    }
    if (!picture.HasMask()) return JpegWriter::Encode(picture.Image(), options, error);
    // JPEG has no transparency: what the mask hides shows white, as on a white page.
    QImage flat(picture.Width(), picture.Height(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture.ToQImageWithAlpha());
    }
    return JpegWriter::Encode(flat, options, error);
}

}  // namespace GraphicsExporterWriters
