#pragma once
// The encoders behind GraphicsExporter, one per kind of writer. Each answers the file's bytes, or
// empty with the reason in `error`. Any thread; nothing shared between calls.
#include <QByteArray>
#include <QString>

class Picture;
class QImage;
struct ExportMetadata;

namespace GraphicsExporterWriters {

// A metadata block made true for the new picture of width x height by its rewrite
// (ExifRewrite::ForNewPicture, XmpRewrite::ForNewPicture), or nothing (logged under the block's
// name) when it is damaged or larger than maxBytes.
QByteArray KeptBlock(QByteArray (*rewrite)(const QByteArray&, int, int), const QByteArray& block, int width,
                     int height, qsizetype maxBytes, const QString& name);

// libjpeg-turbo at the quality; the Exif rewritten for the new picture and the ICC profile kept.
QByteArray Jpeg(const Picture& picture, int quality, const ExportMetadata& metadata, QString* error);
// Qt's writer of the format ("png", "tiff", "bmp", "webp"); the mask as alpha where the format
// has it. The ICC profile embedded (PNG, TIFF, WebP) or the pixels turned into sRGB (BMP); PNG
// keeps the text chunks, the Exif (eXIf) and the XMP, WebP the Exif and the XMP, TIFF the Exif (its
// directories) and the XMP, each made true for the new picture.
QByteArray QtWriter(const Picture& picture, const QByteArray& format, const ExportMetadata& metadata, QString* error);
// Qt's writer of the format for an image as it is (its depth kept), with the same metadata.
QByteArray QtWriterImage(const QImage& image, const QByteArray& format, const ExportMetadata& metadata, QString* error);
// Magick++ for "gif", "tga", "sgi" and "psd"; the mask as alpha; the pixels in sRGB.
QByteArray Magick(const Picture& picture, const QByteArray& format, const ExportMetadata& metadata, QString* error);
// One PDF page of the picture's size (1 pixel = 1 point) with the picture on it, in sRGB.
QByteArray Pdf(const Picture& picture, const ExportMetadata& metadata, QString* error);

}  // namespace GraphicsExporterWriters
