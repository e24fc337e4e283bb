// The exporters' encoder over Magick++ (ImageMagick 6), in the on-demand part "magick": the
// program's start maps neither ImageMagick nor its many libraries.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QSysInfo>

#include <mutex>
#include <string>

#include <Magick++.h>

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

}  // namespace

// The part's entry: `image` (32 bits a pixel, rows packed; its alpha kept when `alpha`) as the
// ImageMagick format `magick` ("GIF", "TGA"...), into `out`; false with the reason in `error`.
extern "C" __attribute__((visibility("default"))) bool TavraMagickEncode(const QImage* image, bool alpha,
                                                                       const char* magick, QByteArray* out,
                                                                       QString* error) {
    MagickStart();
    // One 32-bit word a pixel: B, G, R, A in memory on little-endian machines; "P" skips a byte.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const std::string map = little ? (alpha ? "BGRA" : "BGRP") : (alpha ? "ARGB" : "PRGB");
    try {
        Magick::Image picture(size_t(image->width()), size_t(image->height()), map, Magick::CharPixel,
                              image->constBits());
        picture.quiet(true);
        picture.magick(magick);
        Magick::Blob blob;
        picture.write(&blob);
        if (blob.length() == 0) {
            *error = QStringLiteral("Magick++ wrote nothing");
            return false;
        }
        *out = QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
        return true;
    } catch (const Magick::Exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}
