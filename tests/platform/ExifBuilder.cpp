/*
 * Assembles image bytes by hand: a TIFF block from lists of entries, and JPEG, PNG and WebP data
 * around it or beside it. Entries from helpers such as Short and Ascii fill a Tiff, Build lays out
 * and writes its directories, and JpegWithExif or WebpWithExif embeds the block. ifdSize must
 * agree with writeIfd to the byte, since directory offsets are fixed before anything is written.
 * The block follows Tiff::bigEndian, while the JPEG and PNG fields around it stay big-endian and
 * the RIFF ones little-endian.
 */
#include "ExifBuilder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

namespace ExifBuilder {
namespace {

// Bytes per value by TIFF type number. Callers test only for 2: the 8-byte types are written as
// two 32-bit halves, so a rational takes two items of `values`.
uint32_t typeSize(uint16_t type) {
    switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
    }
}

// Keeps the low 16 bits: 70000 would be written as 4464.
void put16(QByteArray& out, uint32_t v, bool big) {
    char b[2];
    if (big) qToBigEndian(uint16_t(v), b); else qToLittleEndian(uint16_t(v), b);
    out.append(b, 2);
}

void put32(QByteArray& out, uint32_t v, bool big) {
    char b[4];
    if (big) qToBigEndian(v, b); else qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray valueBytes(const Entry& e, bool big) {
    if (e.type == 2 || e.type == 7 || e.type == 1 || e.type == 6) {
        // For the byte-sized types `bytes` wins; `values` counts only when `bytes` is empty.
        if (!e.bytes.isEmpty() || e.values.empty()) return e.bytes;
        QByteArray out;
        for (uint32_t v : e.values) out.append(char(v));
        return out;
    }
    QByteArray out;
    for (uint32_t v : e.values) {
        if (typeSize(e.type) == 2) put16(out, v, big); else put32(out, v, big);
    }
    return out;
}

// Two bytes of entry count, 12 per entry, four for the link, then the values too long for their
// entry, each rounded up to even. A Short and an Ascii "Tavra" (6 bytes with its NUL) make 2 + 24
// + 4 + 6 = 36.
uint32_t ifdSize(const std::vector<Entry>& entries, bool big) {
    uint32_t size = 2 + 12 * uint32_t(entries.size()) + 4;
    for (const Entry& e : entries) {
        const uint32_t n = uint32_t(valueBytes(e, big).size());
        if (n > 4) size += (n + 1) & ~1u;
    }
    return size;
}

QByteArray writeIfd(const std::vector<Entry>& entries, uint32_t offset, uint32_t next, bool big) {
    QByteArray head, data;
    uint32_t dataAt = offset + 2 + 12 * uint32_t(entries.size()) + 4;
    put16(head, uint32_t(entries.size()), big);
    for (const Entry& e : entries) {
        put16(head, e.tag, big);
        put16(head, e.type, big);
        put32(head, e.count, big);
        QByteArray v = valueBytes(e, big);
        if (v.size() <= 4) {
            // Values that fit sit in the entry, left-justified.
            if (typeSize(e.type) == 2 && e.values.size() == 1) {
                // A lone short takes the first two bytes of the field in either byte order:
                // big-endian 6 is 00 06 00 00. Written as 32 bits it would read back as 0.
                put16(head, e.values[0], big);
                put16(head, 0, big);
            } else {
                head.append(v.leftJustified(4, '\0'));
            }
        } else {
            put32(head, dataAt + uint32_t(data.size()), big);
            data.append(v);
            // Matches the rounding in ifdSize; without it the directories after an odd-sized value
            // would miss their computed offsets.
            if (data.size() % 2) data.append('\0');
        }
    }
    put32(head, next, big);
    return head + data;
}

}  // namespace

Entry Short(uint16_t tag, uint32_t value) { return {tag, 3, 1, {value}, {}}; }
Entry Shorts(uint16_t tag, std::vector<uint32_t> values) {
    const uint32_t n = uint32_t(values.size());
    return {tag, 3, n, std::move(values), {}};
}
Entry Long(uint16_t tag, uint32_t value) { return {tag, 4, 1, {value}, {}}; }
Entry Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) {
    return {tag, 5, 1, {numerator, denominator}, {}};
}
Entry Rationals(uint16_t tag, std::vector<uint32_t> pairs) {
    const uint32_t n = uint32_t(pairs.size() / 2);
    return {tag, 5, n, std::move(pairs), {}};
}
Entry Ascii(uint16_t tag, const QByteArray& text) {
    QByteArray b = text + '\0';
    return {tag, 2, uint32_t(b.size()), {}, b};
}
Entry Undefined(uint16_t tag, const QByteArray& bytes) { return {tag, 7, uint32_t(bytes.size()), {}, bytes}; }

QByteArray Build(const Tiff& t) {
    const bool big = t.bigEndian;
    std::vector<Entry> ifd0 = t.ifd0, ifd1 = t.ifd1;
    // The pointers go in as 0 because their entries must count towards ifdSize before the offsets
    // are known; the loops below fill them in. They work on copies, so the caller's Tiff stays as
    // it was.
    if (!t.exif.empty()) ifd0.push_back(Long(0x8769, 0));
    if (!t.gps.empty()) ifd0.push_back(Long(0x8825, 0));
    if (!t.thumbnail.isEmpty()) {
        ifd1.push_back(Long(0x0201, 0));
        ifd1.push_back(Long(0x0202, uint32_t(t.thumbnail.size())));
    }
    const uint32_t at0 = 8;
    const uint32_t atExif = at0 + ifdSize(ifd0, big);
    const uint32_t atGps = atExif + (t.exif.empty() ? 0 : ifdSize(t.exif, big));
    const uint32_t at1 = atGps + (t.gps.empty() ? 0 : ifdSize(t.gps, big));
    const uint32_t atThumb = at1 + (ifd1.empty() ? 0 : ifdSize(ifd1, big));
    for (Entry& e : ifd0) {
        if (e.tag == 0x8769) e.values = {atExif};
        if (e.tag == 0x8825) e.values = {atGps};
    }
    for (Entry& e : ifd1)
        if (e.tag == 0x0201) e.values = {atThumb};

    QByteArray out(big ? "MM" : "II");
    put16(out, 42, big);
    put32(out, at0, big);
    out += writeIfd(ifd0, at0, ifd1.empty() ? 0 : at1, big);
    if (!t.exif.empty()) out += writeIfd(t.exif, atExif, 0, big);
    if (!t.gps.empty()) out += writeIfd(t.gps, atGps, 0, big);
    if (!ifd1.empty()) out += writeIfd(ifd1, at1, 0, big);
    out += t.thumbnail;
    return out;
}

QByteArray Jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

QByteArray JpegWithExif(const QImage& image, const QByteArray& tiffBlock) {
    const QByteArray jpeg = Jpeg(image);
    QByteArray segment("\xFF\xE1", 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiffBlock;
    // The segment length counts its own two bytes but not the marker, so at most 65533 bytes of
    // payload fit.
    put16(segment, uint32_t(payload.size() + 2), true);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage Quadrants(int w, int h, QColor tl, QColor tr, QColor bl, QColor br) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With an odd size the middle line goes right or down: at width 5, columns 0 and 1 are
            // left, 2 to 4 right.
            const QColor& c = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
            image.setPixel(x, y, c.rgb());
        }
    return image;
}

namespace {
uint32_t crc32(const QByteArray& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= uint8_t(ch);
        // The subtraction gives all ones when the low bit is set, else 0, so the XOR applies
        // without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

QByteArray PngChunk(const char* type, const QByteArray& data) {
    QByteArray out;
    put32(out, uint32_t(data.size()), true);
    // The CRC covers type and data, not the length.
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    put32(out, crc32(body), true);
    return out;
}

// Twelve bytes are an empty IEND: length, type and CRC. The PNG must end right there.
QByteArray PngBeforeEnd(const QByteArray& png, const QByteArray& chunks) {
    return png.left(png.size() - 12) + chunks + png.right(12);
}

QByteArray PngHeaderOnly(uint32_t width, uint32_t height) {
    QByteArray ihdr;
    put32(ihdr, width, true);
    put32(ihdr, height, true);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
           PngChunk("IDAT", QByteArray("\x78\x9c\x01\x02\x00\xfd\xff\x00\x00", 9)) + PngChunk("IEND", QByteArray());
}

QByteArray RiffChunk(const char* type, const QByteArray& payload) {
    QByteArray out(type, 4);
    // The length leaves out the padding: 5 bytes of payload state 5 but take 14 with header and
    // padding.
    put32(out, uint32_t(payload.size()), false);
    out += payload;
    if (payload.size() % 2) out += '\0';
    return out;
}

QByteArray WebpWithExif(const QImage& image, const QByteArray& tiffBlock, bool exifPrefix, const QByteArray& before) {
    QByteArray simple;
    QBuffer buffer(&simple);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    if (!writer.write(image) || simple.size() < 20 || !simple.startsWith("RIFF")) return QByteArray();
    QByteArray imageChunks = simple.mid(12);
    if (imageChunks.startsWith("VP8X")) imageChunks = imageChunks.mid(8 + 10);  // made again below
    QByteArray vp8x;
    vp8x += char(0x08 | (image.hasAlphaChannel() ? 0x10 : 0));  // Exif, alpha
    vp8x += QByteArray(3, '\0');
    // Each side is stored minus one in three little-endian bytes: 300 becomes 299, or 2B 01 00.
    for (int v : {image.width() - 1, image.height() - 1})
        for (int k = 0; k < 3; ++k) vp8x += char((v >> (8 * k)) & 0xFF);
    const QByteArray exif = (exifPrefix ? QByteArray("Exif\0\0", 6) : QByteArray()) + tiffBlock;
    const QByteArray body = QByteArray("WEBP") + RiffChunk("VP8X", vp8x) + imageChunks + before + RiffChunk("EXIF", exif);
    QByteArray out("RIFF");
    // Counts from "WEBP" on, without the eight bytes before it.
    put32(out, uint32_t(body.size()), false);
    return out + body;
}

}  // namespace ExifBuilder
