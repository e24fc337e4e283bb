// The exporters' encoders over Qt: its image writers (PNG, TIFF, BMP) and its PDF writer. The
// picture's ICC profile goes with it where the format carries one, else into its pixels (sRGB).
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <cstdint>

#include "framework/Picture.h"
#include "platform/ColorProfile.h"
#include "platform/GraphicsExporter.h"
#include "platform/GraphicsExporterWriters.h"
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

// The CRC of a PNG chunk (ISO 3309, over its type and data).
uint32_t ExporterPngCrc(const QByteArray& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes) crc = table[(crc ^ uint8_t(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void ExporterPutBe32(QByteArray& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.append(char((v >> shift) & 0xFF));
}

// The PNG with the XMP packet as the readers look for it: an uncompressed iTXt chunk
// "XML:com.adobe.xmp" without language, right after the header chunk (Qt's own text chunks
// compress it and name a language, which XMP readers pass over).
QByteArray ExporterPngWithXmp(const QByteArray& png, const QByteArray& xmp) {
    constexpr qsizetype kAfterHeader = 8 + 8 + 13 + 4;  // signature, IHDR
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR") return png;
    const QByteArray body = QByteArray("iTXt") + QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp;
    QByteArray chunk;
    ExporterPutBe32(chunk, uint32_t(body.size() - 4));
    chunk += body;
    ExporterPutBe32(chunk, ExporterPngCrc(body));
    return png.left(kAfterHeader) + chunk + png.mid(kAfterHeader);
}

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
    if (format == "png" && !metadata.xmp.isEmpty()) {
        const QByteArray xmp = XmpRewrite::ForNewPicture(metadata.xmp, image.width(), image.height());
        if (!xmp.isEmpty()) bytes = ExporterPngWithXmp(bytes, xmp);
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
