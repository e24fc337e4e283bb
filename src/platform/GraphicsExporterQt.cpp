// The exporters' encoders over Qt: its image writers (PNG, TIFF, BMP) and its PDF writer. The
// picture's ICC profile goes with it where the format carries one, else into its pixels (sRGB).
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "framework/Picture.h"
#include "platform/ColorProfile.h"
#include "platform/exif/XmpRewrite.h"
#include "platform/GraphicsExporter.h"
#include "platform/GraphicsExporterWriters.h"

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

}  // namespace

namespace GraphicsExporterWriters {

QByteArray QtWriter(const Picture& picture, const QByteArray& format, const ExportMetadata& metadata, QString* error) {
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
    QImage image = ExporterQtImage(picture);
    if (format == "bmp") {
        // Qt's BMP writer carries no profile: the colours it gives go into the pixels.
        image = ColorProfile::ToSrgb(image, metadata.icc);
    } else if (const QColorSpace space = ColorProfile::RgbSpace(metadata.icc); space.isValid()) {
        image.setColorSpace(space);  // written as PNG's iCCP, TIFF's and WebP's ICC profile
    }
    if (format == "png") {
        for (const auto& [key, text] : metadata.texts) image.setText(key, text);
        const QByteArray xmp = XmpRewrite::ForNewPicture(metadata.xmp, image.width(), image.height());
        if (!xmp.isEmpty()) image.setText(QStringLiteral("XML:com.adobe.xmp"), QString::fromUtf8(xmp));
    }
    if (!writer.write(image)) {
        if (error) *error = writer.errorString();
        return QByteArray();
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
