// Where a picture file's data should end, by its format's structure: the test that tells a file
// cut short from a whole one when the reader (Qt's GIF and JPEG readers, libtiff read row by row)
// fills in what it did not get and answers a picture anyway.
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "framework/DecoderWarnings.h"
#include "framework/Exceptions.h"
#include "imaging/ImagingParts.h"
#include "platform/exif/TiffReader.h"

namespace {

// The end marker after the first scan: stuffed bytes keep 0xFF 0xD9 out of the scans' data, so
// the first one after the start of scan is the end of the picture.
bool EndsJpegEarly(const uint8_t* d, size_t n) {
    size_t pos = 2;
    for (int segments = 0; segments < 4096; ++segments) {
        if (pos + 2 > n) return true;
        if (d[pos] != 0xFF) return false;  // damage: the reader judges it
        const uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xD9) return false;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (pos + 4 > n) return true;
        const size_t length = size_t(d[pos + 2]) << 8 | d[pos + 3];
        if (length < 2) return false;
        if (pos + 2 + length > n) return true;
        pos += 2 + length;
        if (marker == 0xDA) break;
    }
    for (; pos + 1 < n; ++pos)
        if (d[pos] == 0xFF && d[pos + 1] == 0xD9) return false;
    return true;
}

// The chunks from the signature on, each whole, up to IEND.
bool EndsPngEarly(const uint8_t* d, size_t n) {
    uint64_t pos = 8;
    while (pos + 8 <= n) {
        const uint64_t length = ImagingParts::Be32(d + pos);
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return false;
        pos += 12 + length;
    }
    return true;
}

// The data sub-blocks from `pos` on, up to their terminator; the position after it, or 0 when
// the data stops first.
size_t EndsGifSubBlocks(const uint8_t* d, size_t n, size_t pos) {
    while (pos < n) {
        const size_t size = d[pos];
        if (size == 0) return pos + 1;
        pos += 1 + size;
    }
    return 0;
}

// Header, screen and its colour table, then the blocks up to the end of the first image's data.
bool EndsGifEarly(const uint8_t* d, size_t n) {
    if (n < 13) return true;
    size_t pos = 13;
    if (d[10] & 0x80) pos += 3u << ((d[10] & 7) + 1);
    for (;;) {
        if (pos >= n) return true;
        switch (d[pos]) {
        case 0x21:  // extension: label, sub-blocks
            if (pos + 2 > n) return true;
            pos = EndsGifSubBlocks(d, n, pos + 2);
            if (pos == 0) return true;
            break;
        case 0x2C: {  // image: descriptor, local colour table, code size, sub-blocks
            if (pos + 10 > n) return true;
            const uint8_t packed = d[pos + 9];
            pos += 10;
            if (packed & 0x80) pos += 3u << ((packed & 7) + 1);
            if (pos + 1 > n) return true;
            return EndsGifSubBlocks(d, n, pos + 1) == 0;
        }
        default: return false;  // the trailer before any image, or damage: the reader judges it
        }
    }
}

// Every strip or tile of IFD0 inside the data (as far as the reader keeps their places).
bool EndsTiffEarly(const uint8_t* d, size_t n) {
    try {
        const TiffReader::Contents contents = TiffReader::Parse(d, n);
        for (const auto& [offsetsTag, countsTag] : {std::pair<uint16_t, uint16_t>{273, 279}, {324, 325}}) {
            const TiffReader::Entry* offsets = contents.Find(TiffReader::Directory::Ifd0, offsetsTag);
            const TiffReader::Entry* counts = contents.Find(TiffReader::Directory::Ifd0, countsTag);
            if (!offsets || !counts) continue;
            const size_t kept = std::min(offsets->numbers.size(), counts->numbers.size());
            for (size_t i = 0; i < kept; ++i)
                if (offsets->numbers[i] + counts->numbers[i] > double(n)) return true;
        }
    } catch (const RuntimeException&) {
        return false;  // damage: the reader judges it
    }
    return false;
}

// libpng fails with "Read Error" on every chunk cut short before IEND (its end chunk's header is
// enough), after Qt's reader has decoded every row it got.
QString PngRefusal(const uint8_t* d, size_t n) {
    uint64_t pos = 8;
    for (int chunks = 0; chunks < 1000000; ++chunks) {
        if (pos + 8 > n) return QStringLiteral("the PNG data ends before its end chunk");
        const uint64_t length = ImagingParts::Be32(d + pos);
        const uint8_t* type = d + pos + 4;
        const QString name = QString::fromLatin1(reinterpret_cast<const char*>(type), 4);
        if (std::memcmp(type, "IEND", 4) == 0) return QString();
        if (length > 0x7FFFFFFF) return QStringLiteral("the PNG chunk %1 declares a length out of range").arg(name);
        if (pos + 12 + length > n) return QStringLiteral("the PNG data ends inside its %1 chunk").arg(name);
        pos += 12 + length;
    }
    return QString();
}

// libtiff opens the data by its first directory: its entry count and entries must be there.
QString TiffRefusal(const uint8_t* d, size_t n) {
    if (n < 8) return QStringLiteral("the TIFF data ends inside its header");
    const bool little = d[0] == 'I';
    auto number = [&](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(d[at + size_t(little ? i : bytes - 1 - i)]) << (8 * i);
        return v;
    };
    const uint64_t first = number(4, 4);
    if (first + 2 > n) return QStringLiteral("the TIFF's first directory lies past the data");
    if (first + 2 + 12 * number(size_t(first), 2) > n) return QStringLiteral("the TIFF data ends inside its first directory");
    return QString();
}

// libtiff's handlers: the text formatted, less the name Qt's reader opens every data under.
void TiffSays(const char* module, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    QString message = QString::fromLocal8Bit(text);
    if (message.startsWith(QLatin1String("foo: "))) message.remove(0, 5);
    if (module && *module && std::strcmp(module, "foo") != 0)
        message = QString::fromLocal8Bit(module) + QStringLiteral(": ") + message;
    DecoderWarnings::Tell(message);
}

// libpng's error function where its user gives none (Qt's PNG reader): the message to the decoder
// log, then back to the user's recovery point, as libpng's own function does after printing it.
using PngMessage = void (*)(void* png, const char* message);
void PngFails(void* png, const char* message) {
    DecoderWarnings::Tell(QStringLiteral("libpng error: ") + QString::fromLocal8Bit(message ? message : ""));
    using Longjmp = void (*)(const void*, int);
    static const auto longjmp = reinterpret_cast<Longjmp>(dlsym(RTLD_NEXT, "png_longjmp"));
    if (longjmp) longjmp(png, 1);
    std::abort();  // unreachable: png_longjmp does not return, and libpng is loaded by its caller
}

}  // namespace

// libpng offers no process-wide handler, and Qt's PNG reader leaves its error function unset, so
// that libpng prints every error on the terminal ("libpng error: Read Error"). The program puts
// this setter before libpng's (the executable's definition wins; cmake/program-exports.list
// exports it): an unset error function becomes PngFails; everything else passes through.
extern "C" __attribute__((visibility("default"))) void png_set_error_fn(void* png, void* errorData, PngMessage error,
                                                                       PngMessage warning) {
    using Setter = void (*)(void*, void*, PngMessage, PngMessage);
    static const auto next = reinterpret_cast<Setter>(dlsym(RTLD_NEXT, "png_set_error_fn"));
    if (next) next(png, errorData, error ? error : PngFails, warning);
}

namespace ImagingParts {

QString RefusedByStructure(ImageFormat format, const uint8_t* data, size_t size) {
    if (!data) return QString();
    switch (format) {
    case ImageFormat::Png: return PngRefusal(data, size);
    case ImageFormat::Tiff: return TiffRefusal(data, size);
    default: return QString();
    }
}

void RouteTiffMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The library Qt's TIFF reader is built on (loaded here a moment before the reader loads it).
        using Handler = void (*)(const char*, const char*, va_list);
        using SetHandler = Handler (*)(Handler);
        for (const char* library : {"libtiff.so.6", "libtiff.so.5"}) {
            void* tiff = dlopen(library, RTLD_NOW | RTLD_LOCAL);
            if (!tiff) continue;
            for (const char* setter : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"})
                if (const auto set = reinterpret_cast<SetHandler>(dlsym(tiff, setter))) set(TiffSays);
            return;
        }
    });
}

bool DataEndsEarly(ImageFormat format, const uint8_t* data, size_t size) {
    if (!data) return false;
    switch (format) {
    case ImageFormat::Jpeg: return EndsJpegEarly(data, size);
    case ImageFormat::Png: return EndsPngEarly(data, size);
    case ImageFormat::Gif: return EndsGifEarly(data, size);
    case ImageFormat::Tiff: return EndsTiffEarly(data, size);
    default: return false;
    }
}

}  // namespace ImagingParts
