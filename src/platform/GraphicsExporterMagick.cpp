// The exporters' encoder over Magick++ (ImageMagick 6), for the formats Qt does not write: GIF,
// TGA, SGI and Photoshop.
#include <QImage>
#include <QSysInfo>

#include <mutex>
#include <string>

#include <Magick++.h>

#include "framework/Picture.h"
#include "platform/GraphicsExporterWriters.h"

namespace {

std::once_flag g_magickStarted;

// Once per process. One thread per call: these formats are saved one picture at a time, and
// ImageMagick's own thread pool would be one more pool beside the program's.
void MagickStart() {
    std::call_once(g_magickStarted, [] {
        Magick::InitializeMagick(nullptr);
        MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, 1);
    });
}

std::string MagickName(const QByteArray& format) {
    if (format == "gif") return "GIF";
    if (format == "tga") return "TGA";
    if (format == "sgi") return "SGI";
    if (format == "psd") return "PSD";
    return std::string();
}

}  // namespace

namespace GraphicsExporterWriters {

QByteArray Magick(const Picture& picture, const QByteArray& format, QString* error) {
    const std::string name = MagickName(format);
    if (name.empty()) {
        if (error) *error = QStringLiteral("no Magick++ writer for ") + QString::fromLatin1(format);
        return QByteArray();
    }
    MagickStart();
    const bool alpha = picture.HasMask();
    QImage image = alpha ? picture.ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32) : picture.Image();
    if (!alpha && image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (image.bytesPerLine() != qsizetype(image.width()) * 4) image = image.copy();
    // One 32-bit word a pixel: B, G, R, A in memory on little-endian machines; "P" skips a byte.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const std::string map = little ? (alpha ? "BGRA" : "BGRP") : (alpha ? "ARGB" : "PRGB");
    try {
        Magick::Image out(size_t(image.width()), size_t(image.height()), map, Magick::CharPixel, image.constBits());
        out.quiet(true);
        out.magick(name);
        Magick::Blob blob;
        out.write(&blob);
        if (blob.length() == 0) {
            if (error) *error = QStringLiteral("Magick++ wrote nothing");
            return QByteArray();
        }
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const Magick::Exception& e) {
        if (error) *error = QString::fromLocal8Bit(e.what());
        return QByteArray();
    }
}

}  // namespace GraphicsExporterWriters
