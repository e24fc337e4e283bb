#include "platform/ContainerMetadata.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The CRC of a PNG chunk (ISO 3309, over its type and data).
uint32_t PngCrc(const QByteArray& bytes) {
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

void PutBe32(QByteArray& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.append(char((v >> shift) & 0xFF));
}

void PutLe(QByteArray& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

uint32_t Le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.constData() + at); }

void AppendRiffChunk(QByteArray& out, const char type[4], const QByteArray& data) {
    out.append(type, 4);
    PutLe(out, uint32_t(data.size()), 4);
    out += data;
    if (data.size() & 1) out.append('\0');
}

// The TIFF's byte order, read and written alike.
struct TiffOrder {
    bool little = true;
    uint16_t U16(const QByteArray& b, qsizetype at) const {
        return little ? qFromLittleEndian<uint16_t>(b.constData() + at) : qFromBigEndian<uint16_t>(b.constData() + at);
    }
    uint32_t U32(const QByteArray& b, qsizetype at) const {
        return little ? qFromLittleEndian<uint32_t>(b.constData() + at) : qFromBigEndian<uint32_t>(b.constData() + at);
    }
    void Put16(QByteArray& out, uint16_t v) const {
        char c[2];
        little ? qToLittleEndian(v, c) : qToBigEndian(v, c);
        out.append(c, 2);
    }
    void Put32(QByteArray& out, uint32_t v) const {
        char c[4];
        little ? qToLittleEndian(v, c) : qToBigEndian(v, c);
        out.append(c, 4);
    }
};

}  // namespace

namespace ContainerMetadata {

QByteArray PngWithChunk(const QByteArray& png, const char type[4], const QByteArray& data) {
    constexpr qsizetype kAfterHeader = 8 + 8 + 13 + 4;  // signature, IHDR
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR" || data.size() > 0x7FFFFFFF - 4) return png;
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray chunk;
    PutBe32(chunk, uint32_t(data.size()));
    chunk += body;
    PutBe32(chunk, PngCrc(body));
    return png.left(kAfterHeader) + chunk + png.mid(kAfterHeader);
}

QByteArray WebpWithMetadata(const QByteArray& webp, const QByteArray& exif, const QByteArray& xmp, bool alpha) {
    if (exif.isEmpty() && xmp.isEmpty()) return webp;
    if (webp.size() < 12 + 8 || !webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP") return webp;
    // The chunks as they stand, checked against the data's end.
    struct Chunk {
        QByteArray type;
        QByteArray data;
    };
    std::vector<Chunk> chunks;
    for (qsizetype pos = 12; pos < webp.size();) {
        if (pos + 8 > webp.size()) return webp;
        const uint32_t length = Le32(webp, pos + 4);
        if (length > uint32_t(webp.size() - pos - 8)) return webp;
        chunks.push_back({webp.mid(pos, 4), webp.mid(pos + 8, length)});
        pos += 8 + qsizetype(length) + (length & 1);
    }
    if (chunks.empty()) return webp;
    // A file of more than one frame is no writer's output here.
    for (const Chunk& c : chunks)
        if (c.type == "ANIM" || c.type == "EXIF" || c.type == "XMP ") return webp;
    if (chunks.front().type != "VP8X") {
        // A simple file: its one image chunk gives the canvas size.
        const Chunk& image = chunks.front();
        int width = 0, height = 0;
        if (image.type == "VP8 " && image.data.size() >= 10) {
            width = qFromLittleEndian<uint16_t>(image.data.constData() + 6) & 0x3FFF;
            height = qFromLittleEndian<uint16_t>(image.data.constData() + 8) & 0x3FFF;
        } else if (image.type == "VP8L" && image.data.size() >= 5 && uint8_t(image.data[0]) == 0x2F) {
            const uint32_t bits = Le32(image.data, 1);
            width = int(bits & 0x3FFF) + 1;
            height = int((bits >> 14) & 0x3FFF) + 1;
        } else {
            return webp;
        }
        if (width < 1 || height < 1) return webp;
        QByteArray vp8x;
        PutLe(vp8x, 0, 4);
        PutLe(vp8x, uint32_t(width - 1), 3);
        PutLe(vp8x, uint32_t(height - 1), 3);
        if (alpha) vp8x[0] = char(uint8_t(vp8x[0]) | 0x10);
        chunks.insert(chunks.begin(), Chunk{QByteArray("VP8X"), vp8x});
    }
    Chunk& header = chunks.front();
    if (header.data.size() < 10) return webp;
    uint8_t flags = uint8_t(header.data[0]);
    if (!exif.isEmpty()) flags |= 0x08;
    if (!xmp.isEmpty()) flags |= 0x04;
    header.data[0] = char(flags);
    QByteArray out("RIFF\0\0\0\0WEBP", 12);
    for (const Chunk& c : chunks) AppendRiffChunk(out, c.type.constData(), c.data);
    if (!exif.isEmpty()) AppendRiffChunk(out, "EXIF", exif);
    if (!xmp.isEmpty()) AppendRiffChunk(out, "XMP ", xmp);
    if (out.size() - 8 > qsizetype(UINT32_MAX)) return webp;
    const uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return out;
}

QByteArray TiffWithXmp(const QByteArray& tiff, const QByteArray& xmp) {
    if (xmp.isEmpty() || tiff.size() < 8) return tiff;
    TiffOrder order;
    if (tiff.startsWith("II")) order.little = true;
    else if (tiff.startsWith("MM")) order.little = false;
    else return tiff;
    if (order.U16(tiff, 2) != 42) return tiff;
    const uint32_t ifd = order.U32(tiff, 4);
    if (ifd < 8 || qsizetype(ifd) + 2 > tiff.size()) return tiff;
    const uint16_t count = order.U16(tiff, ifd);
    if (qsizetype(ifd) + 2 + qsizetype(count) * 12 + 4 > tiff.size()) return tiff;
    struct Entry {
        uint16_t tag;
        QByteArray raw;  // the 12 bytes as they stand
    };
    std::vector<Entry> entries;
    for (uint16_t i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        const uint16_t tag = order.U16(tiff, at);
        if (tag == 700) continue;  // an older packet gives way to the new one
        entries.push_back({tag, tiff.mid(at, 12)});
    }
    const uint32_t next = order.U32(tiff, qsizetype(ifd) + 2 + qsizetype(count) * 12);
    // The packet, then the new directory, each on a word boundary, at the end of the file.
    QByteArray out = tiff;
    if (out.size() & 1) out.append('\0');
    const uint32_t packetAt = uint32_t(out.size());
    out += xmp;
    if (out.size() & 1) out.append('\0');
    const uint32_t newIfd = uint32_t(out.size());
    if (qsizetype(newIfd) + 2 + qsizetype(entries.size() + 1) * 12 + 4 > qsizetype(UINT32_MAX)) return tiff;
    QByteArray packetEntry;
    order.Put16(packetEntry, 700);
    order.Put16(packetEntry, 1);  // type BYTE: the packet is stored as raw bytes
    order.Put32(packetEntry, uint32_t(xmp.size()));
    if (xmp.size() <= 4) {
        packetEntry += xmp;
        packetEntry.append(4 - xmp.size(), '\0');
    } else {
        order.Put32(packetEntry, packetAt);
    }
    entries.push_back({700, packetEntry});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    order.Put16(out, uint16_t(entries.size()));
    for (const Entry& e : entries) out += e.raw;
    order.Put32(out, next);
    QByteArray head;
    order.Put32(head, newIfd);
    out.replace(4, 4, head);
    return out;
}

QByteArray TiffXmp(const QByteArray& tiff) {
    if (tiff.size() < 8) return QByteArray();
    TiffOrder order;
    if (tiff.startsWith("II")) order.little = true;
    else if (tiff.startsWith("MM")) order.little = false;
    else return QByteArray();
    if (order.U16(tiff, 2) != 42) return QByteArray();
    const uint32_t ifd = order.U32(tiff, 4);
    if (ifd < 8 || qsizetype(ifd) + 2 > tiff.size()) return QByteArray();
    const uint16_t count = order.U16(tiff, ifd);
    if (qsizetype(ifd) + 2 + qsizetype(count) * 12 > tiff.size()) return QByteArray();
    for (uint16_t i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (order.U16(tiff, at) != 700) continue;
        const uint16_t type = order.U16(tiff, at + 2);
        // BYTE, ASCII, SBYTE or UNDEFINED: one byte a value.
        if (type != 1 && type != 2 && type != 6 && type != 7) return QByteArray();
        const uint32_t length = order.U32(tiff, at + 4);
        if (length <= 4) return tiff.mid(at + 8, length);
        const uint32_t offset = order.U32(tiff, at + 8);
        if (offset > uint32_t(tiff.size()) || length > uint32_t(tiff.size()) - offset) return QByteArray();
        return tiff.mid(offset, length);
    }
    return QByteArray();
}

}  // namespace ContainerMetadata
