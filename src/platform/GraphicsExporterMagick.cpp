// The exporters' encoder for the formats Qt does not write (GIF, TGA, SGI and Photoshop): the
// picture in 32 bits a pixel, handed to the on-demand part "magick" (Magick++, ImageMagick 6).
#include <QImage>

#include <string>

#include "framework/Picture.h"
#include "platform/ColorProfile.h"
#include "platform/GraphicsExporter.h"
#include "platform/GraphicsExporterWriters.h"
#include "platform/OnDemandLibrary.h"

namespace {

std::string MagickName(const QByteArray& format) {
    if (format == "gif") return "GIF";
    if (format == "tga") return "TGA";
    if (format == "sgi") return "SGI";
    if (format == "psd") return "PSD";
    return std::string();
}

using MagickEncode = bool (*)(const QImage*, bool, const char*, QByteArray*, QString*);

}  // namespace

namespace GraphicsExporterWriters {

QByteArray Magick(const Picture& picture, const QByteArray& format, const ExportMetadata& metadata, QString* error) {
    QString reason;
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    const std::string name = MagickName(format);
    if (name.empty()) return fail(QStringLiteral("no Magick++ writer for ") + QString::fromLatin1(format));
    static const MagickEncode encode = OnDemandLibrary::Function<MagickEncode>("magick", "TavraMagickEncode");
    if (!encode) return fail(QStringLiteral("the Magick++ writer cannot be loaded"));
    const bool alpha = picture.HasMask();
    QImage image = alpha ? picture.ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32) : picture.Image();
    if (!alpha && image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    // None of these formats carries a profile here: the colours it gives go into the pixels.
    image = ColorProfile::ToSrgb(image, metadata.icc);
    if (image.bytesPerLine() != qsizetype(image.width()) * 4) image = image.copy();
    QByteArray bytes;
    if (!encode(&image, alpha, name.c_str(), &bytes, &reason)) return fail(reason);
    return bytes;
}

}  // namespace GraphicsExporterWriters
