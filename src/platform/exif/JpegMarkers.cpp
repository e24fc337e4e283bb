/*
 * Steps through the segments at the head of a JPEG and copies a few of their fields into an Info.
 * The position in Scan must stand on a marker's FF byte at the start of each turn, and each
 * segment is skipped by its own length, so unknown ones need no handling. Scan returns at the
 * first scan or end marker; broken structure raises through fail.
 */
#include "platform/exif/JpegMarkers.h"

#include <QString>
#include <cstring>

#include "framework/Exceptions.h"

namespace JpegMarkers {
namespace {

[[noreturn]] void fail(const char* what) {
    throw RuntimeException(QStringLiteral("JPEG: %1").arg(QLatin1String(what)));
}

inline int be16(const uint8_t* p) { return p[0] << 8 | p[1]; }

// C4, C8 and CC lie within the range but are no frame headers: Huffman tables, a reserved code and
// arithmetic coding conditioning.
bool isFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

Info Scan(const uint8_t* data, size_t size) {
    if (!data || size < 2 || data[0] != 0xFF || data[1] != 0xD8) fail("not a JPEG");
    Info info;
    size_t at = 2;
    for (int segments = 0; segments < kMaxSegments; ++segments) {
        if (at >= size) fail("markers run past the end");
        if (data[at] != 0xFF) fail("marker expected");
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) fail("markers run past the end");
        const uint8_t marker = data[at++];
        if (marker == 0xDA || marker == 0xD9) return info;  // the scan or the end
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (size - at < 2) fail("segment length past the end");
        // The length counts its own two bytes, so 16 means 14 bytes of payload.
        const size_t length = size_t(be16(data + at));
        if (length < 2) fail("segment length below 2");
        if (length > size - at) fail("segment runs past the end");
        const uint8_t* payload = data + at + 2;
        const size_t payloadLength = length - 2;
        if (marker == 0xE1 && info.exifLength == 0 && payloadLength > 6 &&
            std::memcmp(payload, "Exif\0\0", 6) == 0) {
            info.exifOffset = size_t(payload - data) + 6;
            info.exifLength = payloadLength - 6;
        } else if (marker == 0xE0 && !info.hasJfif && payloadLength >= 12 &&
                   std::memcmp(payload, "JFIF\0", 5) == 0) {
            info.hasJfif = true;
            // The version takes bytes 5 and 6 after the name; the densities end at byte 11, hence
            // the minimum of 12.
            info.densityUnits = payload[7];
            info.densityX = be16(payload + 8);
            info.densityY = be16(payload + 10);
        } else if (isFrameHeader(marker) && info.components == 0 && payloadLength >= 6) {
            info.precision = payload[0];
            info.height = be16(payload + 1);
            info.width = be16(payload + 3);
            info.components = payload[5];
        }
        at += length;
    }
    fail("too many segments");
}

}  // namespace JpegMarkers
