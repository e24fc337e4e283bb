/*
 * Finds the image size, alpha and Exif position of a WebP file without loading its pixels. Scan
 * checks the 12-byte file header, then steps from chunk to chunk through a reader, handing the
 * first chunk to readImageHeader and noting the first EXIF chunk that holds data. The buffer
 * overload wraps memory in such a reader, so both share one walk.
 */
#include "platform/exif/WebpChunks.h"

#include <QString>
#include <algorithm>
#include <cstring>

#include "framework/Exceptions.h"

namespace WebpChunks {
namespace {

[[noreturn]] void fail(const char* what) {
    throw RuntimeException(QStringLiteral("WebP: %1").arg(QLatin1String(what)));
}

inline uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint32_t le24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

bool is(const uint8_t* fourCc, const char* name) { return std::memcmp(fourCc, name, 4) == 0; }

constexpr uint8_t kAlphaFlag = 0x10;  // VP8X flags

// The image header facts from the first bytes of a chunk's payload.
void readImageHeader(const uint8_t* type, const uint8_t* p, size_t got, Info& info) {
    if (is(type, "VP8X") && got >= 10) {
        info.hasAlpha = (p[0] & kAlphaFlag) != 0;
        // The canvas size is stored minus one in 24 bits: bytes FF 03 00 read as 1023 and give
        // 1024.
        info.width = int(le24(p + 4)) + 1;
        info.height = int(le24(p + 7)) + 1;
    } else if (is(type, "VP8 ") && got >= 10 && p[3] == 0x9D && p[4] == 0x01 && p[5] == 0x2A) {
        // The low 14 bits are the size and the mask drops the two scaling bits above them: bytes
        // 80 42 give 0x0280, which is 640.
        info.width = int(p[6] | (p[7] & 0x3F) << 8);
        info.height = int(p[8] | (p[9] & 0x3F) << 8);
    } else if (is(type, "VP8L") && got >= 5 && p[0] == 0x2F) {
        // One little-endian word packs width minus one in bits 0-13, height minus one in bits
        // 14-27 and alpha in bit 28.
        const uint32_t bits = le32(p + 1);
        info.width = int(bits & 0x3FFF) + 1;
        info.height = int(bits >> 14 & 0x3FFF) + 1;
        info.hasAlpha = (bits >> 28 & 1) != 0;
        info.lossless = true;
    }
}

}  // namespace

bool LooksLikeWebp(const uint8_t* data, size_t size) {
    return data && size >= 12 && is(data, "RIFF") && is(data + 8, "WEBP");
}

Info Scan(const Reader& read, uint64_t fileSize) {
    uint8_t header[12];
    if (fileSize < 12 || read(0, header, 12) != 12 || !LooksLikeWebp(header, 12)) fail("not a WebP file");
    // The RIFF size counts from byte 8; a file cut short ends the walk at its own end.
    const uint64_t end = std::min<uint64_t>(fileSize, uint64_t(le32(header + 4)) + 8);
    if (end < 12 + 8) fail("header cut short");
    Info info;
    bool first = true;
    uint64_t at = 12;
    for (int chunks = 0; chunks < kMaxChunks && at < end; ++chunks) {
        if (end - at < 8) fail("chunk header cut short");
        // Eight header bytes plus the ten payload bytes that the longest image header needs, so
        // one read serves both.
        uint8_t head[8 + 10];
        const size_t got = read(at, head, sizeof head);
        if (got < 8) fail("chunk header cut short");
        const uint8_t* type = head;
        const uint64_t length = le32(head + 4);
        const uint64_t payload = at + 8;
        // Subtracting avoids an overflow; payload cannot exceed end, as at least eight bytes were
        // left at the check above.
        if (length > end - payload) fail("chunk runs past the end");
        // Capped by length too, so a short first chunk does not borrow bytes from the one after
        // it.
        if (first) readImageHeader(type, head + 8, size_t(std::min<uint64_t>(got - 8, length)), info);
        first = false;
        if (is(type, "EXIF") && info.exifLength == 0) {
            if (length > kMaxExifBytes) fail("Exif chunk too large");
            uint64_t skip = 0;
            if (length >= 6 && got >= 8 + 6 && std::memcmp(head + 8, "Exif\0\0", 6) == 0) skip = 6;
            info.exifOffset = payload + skip;
            info.exifLength = length - skip;
        }
        // An odd length is followed by a padding byte, which a file may lack at its very end.
        at = payload + length + (length & 1);
    }
    return info;
}

Info Scan(const uint8_t* data, size_t size) {
    if (!data) fail("not a WebP file");
    return Scan(
        [data, size](uint64_t offset, uint8_t* out, size_t length) -> size_t {
            // Tested first, since size - offset would wrap for an offset past the end.
            if (offset >= size) return 0;
            const size_t n = size_t(std::min<uint64_t>(length, size - offset));
            std::memcpy(out, data + offset, n);
            return n;
        },
        size);
}

}  // namespace WebpChunks
