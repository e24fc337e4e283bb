// The exporters' encoders over Qt: its image writers (PNG, TIFF, BMP, WebP) and its PDF writer.
// The picture's ICC profile goes with it where the format carries one, else into its pixels
// (sRGB); the Exif and XMP where the format has a place for them.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "framework/Picture.h"
#include "platform/ColorProfile.h"
#include "platform/ContainerMetadata.h"
#include "platform/GraphicsExporter.h"
#include "platform/GraphicsExporterWriters.h"
#include "platform/exif/ExifRewrite.h"
#include "platform/exif/XmpRewrite.h"

namespace {

// The picture for a writer: with its mask as alpha, else the opaque pixels as they are. An opaque
// picture's ARGB32 pixels read as RGB32 unchanged: the writer gets them without a converted copy
// of a large photo, and writes no alpha channel.
QImage ExporterQtImage(const Picture& picture) {
    if (picture.HasMask()) return picture.ToQImageWithAlpha();
    const QImage& pixels = picture.Image();
    if (pixels.format() != QImage::Format_ARGB32 && pixels.format() != QImage::Format_ARGB32_Premultiplied &&
        pixels.format() != QImage::Format_RGB32)
        return pixels.convertToFormat(QImage::Format_RGB32);
    return QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), QImage::Format_RGB32);
}

// A block in a container chunk or tag: far below what the containers hold, far above any
// camera's or editor's block.
constexpr qsizetype kMaxContainerBlock = 16 * 1024 * 1024;

}  // namespace

namespace GraphicsExporterWriters {

QByteArray QtWriter(const Picture& picture, const QByteArray& format, const ExportMetadata& metadata, QString* error) {
    return QtWriterImage(ExporterQtImage(picture), format, metadata, error);
}

QByteArray QtWriterImage(const QImage& given, const QByteArray& format, const ExportMetadata& metadata, QString* error) {
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        if (error) *error = QStringLiteral("Qt has no writer for ") + QString::fromLatin1(format);
        return QByteArray();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // WebP is lossy: at the quality a JPEG gets by default rather than Qt's lower 75.
    if (format == "webp") writer.setQuality(GraphicsExporter::kDefaultQuality);
    // Over the same pixels without the texts or colour space a read image brings along: the
    // metadata says what is written.
    QImage image(given.constBits(), given.width(), given.height(), given.bytesPerLine(), given.format());
    image.setDotsPerMeterX(given.dotsPerMeterX());
    image.setDotsPerMeterY(given.dotsPerMeterY());
    if (format == "bmp") {
        // Qt's BMP writer carries no profile: the colours it gives go into the pixels.
        image = ColorProfile::ToSrgb(image, metadata.icc);
    } else if (const QColorSpace space = ColorProfile::RgbSpace(metadata.icc); space.isValid()) {
        image.setColorSpace(space);  // written as PNG's iCCP, TIFF's and WebP's ICC profile
    }
    if (format == "png")
        for (const auto& [key, text] : metadata.texts) image.setText(key, text);
    if (!writer.write(image)) {
        if (error) *error = writer.errorString();
        return QByteArray();
    }
    // What Qt's writers take no part in: the Exif and the XMP made true for the new picture
    // (orientation 1, its size), where the format has a place for them.
    const bool png = format == "png", webp = format == "webp", tiff = format == "tiff";
    if (!png && !webp && !tiff) return bytes;
    const QByteArray exif = KeptBlock(ExifRewrite::ForNewPicture, metadata.exif, image.width(), image.height(),
                                      kMaxContainerBlock, QStringLiteral("Exif"));
    const QByteArray xmp = KeptBlock(XmpRewrite::ForNewPicture, metadata.xmp, image.width(), image.height(),
                                     kMaxContainerBlock, QStringLiteral("XMP"));
    if (png) {
        // The XMP packet as its readers look for it: an uncompressed iTXt chunk
        // "XML:com.adobe.xmp" without language (Qt's own text chunks compress it and name a
        // language, which XMP readers pass over).
        if (!xmp.isEmpty())
            bytes = ContainerMetadata::PngWithChunk(bytes, "iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp);
        if (!exif.isEmpty()) bytes = ContainerMetadata::PngWithChunk(bytes, "eXIf", exif);
    } else if (webp) {
        bytes = ContainerMetadata::WebpWithMetadata(bytes, exif, xmp, image.hasAlphaChannel());
    } else {
        bytes = ContainerMetadata::TiffWithMetadata(bytes, exif, xmp);
    }
    return bytes;
}

QByteArray Pdf(const Picture& picture, const ExportMetadata& metadata, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tavra"));
        // 72 dots an inch: one pixel of the picture is one point of the page.
        writer.setResolution(72);
        const QSizeF size(picture.Width(), picture.Height());
        if (!writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                              QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point,
                                              QMarginsF(0, 0, 0, 0)))) {
            if (error) *error = QStringLiteral("no page of that size");
            return QByteArray();
        }
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error) *error = QStringLiteral("the PDF page cannot be painted");
            return QByteArray();
        }
        painter.drawImage(QRectF(QPointF(0, 0), size), ColorProfile::ToSrgb(ExporterQtImage(picture), metadata.icc));
        painter.end();
    }
    return bytes;
}

}  // namespace GraphicsExporterWriters
