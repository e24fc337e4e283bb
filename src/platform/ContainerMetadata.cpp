#include "platform/ContainerMetadata.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/exif/TiffReader.h"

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

// The byte order and the first directory of TIFF data; false when it is no TIFF.
bool TiffHead(const QByteArray& b, TiffOrder* order, uint32_t* ifd0) {
    if (b.size() < 8) return false;
    if (b.startsWith("II")) order->little = true;
    else if (b.startsWith("MM")) order->little = false;
    else return false;
    if (order->U16(b, 2) != 42) return false;
    *ifd0 = order->U32(b, 4);
    return *ifd0 >= 8 && qsizetype(*ifd0) + 2 <= b.size();
}

// ---- Exif directories carried from one TIFF structure into another.

constexpr uint16_t kTagXmp = 700;
constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagGpsIfd = 34853;
constexpr uint16_t kTagInteropIfd = 40965;
constexpr uint16_t kTagComponentsConfiguration = 37121;
constexpr uint16_t kTagCompressedBitsPerPixel = 37122;
// Bounds against hostile data: entries of one directory and in all, nesting, one value's bytes and
// all values' bytes (far above a camera's Exif, maker notes included).
constexpr int kTiffMaxEntriesPerIfd = 1024;
constexpr int kTiffMaxEntries = 4096;
constexpr int kTiffMaxDepth = 2;
constexpr qsizetype kTiffMaxValue = 4 * 1024 * 1024;
constexpr qsizetype kTiffMaxValues = 16 * 1024 * 1024;

// The unit a change of byte order turns in a value of the type (rationals are two LONGs).
uint32_t TiffSwapUnit(uint16_t type) {
    switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: case 5: case 10: return 4;
    case 12: return 8;
    default: return 1;
    }
}

// Whether an entry of a TIFF's first directory is Exif, the description of the picture (maker,
// model, date, artist, copyright, orientation, resolution...), rather than of its storage
// (size, samples, strips and tiles, compression, colour map, YCbCr coding) or a block kept apart
// (the XMP packet, the ICC profile, IPTC and Photoshop's resources, the Exif and GPS directory
// pointers, which are followed).
bool TiffDescribesPicture(uint16_t tag) {
    if (tag >= 254 && tag <= 266) return false;  // NewSubfileType ... FillOrder
    switch (tag) {
    case 273: case 277: case 278: case 279: case 280: case 281: case 284: case 286: case 287: case 288: case 289:
    case 290: case 291: case 292: case 293: case 297: case 317:
    case kTagXmp: case 33723: case 34377: case 34675: case 37724: case kTagExifIfd: case kTagGpsIfd:
        return false;
    default: break;
    }
    if (tag >= 320 && tag <= 347) return false;     // colour map, tiles, sub-directories, samples, JPEG tables
    if (tag >= 512 && tag <= 521) return false;     // the old JPEG coding (and a thumbnail's place)
    if (tag >= 529 && tag <= 532) return false;     // YCbCr coding
    if (tag >= 32995 && tag <= 32998) return false;  // SGI's matteing and depths
    return true;
}

// The tags every writer puts in a first directory: alone, they are no Exif worth keeping.
bool TiffEveryWriterTag(uint16_t tag) { return tag == 274 || tag == 282 || tag == 283 || tag == 296; }

struct TiffField {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    QByteArray value;  // count values, in the source's byte order
    int sub = -1;      // the directory the field points to (TiffTree::dirs), for the pointer tags
};

struct TiffTree {
    TiffOrder order;  // the source's
    std::vector<std::vector<TiffField>> dirs;
};

// The Exif of a TIFF structure read into a tree: the first directory's entries that describe the
// picture, its Exif directory (with the interoperability one) and its GPS directory. An entry
// whose value does not lie in the data, of an unknown type or too large, is left out; so is a
// directory that does not read (past the end, met before, too deep, too many entries).
class TiffTreeReader {
public:
    enum class Kind { First, Exif, Leaf };

    TiffTreeReader(const QByteArray& bytes, TiffTree& tree) : m_bytes(bytes), m_tree(tree) {}

    // The index of the directory at the offset in the tree; -1 when it does not read.
    int Read(uint32_t offset, Kind kind, int depth) {
        const TiffOrder& order = m_tree.order;
        if (depth > kTiffMaxDepth || offset < 8 || qsizetype(offset) + 2 > m_bytes.size()) return -1;
        if (std::find(m_seen.begin(), m_seen.end(), offset) != m_seen.end()) return -1;
        m_seen.push_back(offset);
        const uint16_t count = order.U16(m_bytes, offset);
        if (count > kTiffMaxEntriesPerIfd || m_entries + count > kTiffMaxEntries) return -1;
        m_entries += count;
        if (qsizetype(offset) + 2 + qsizetype(count) * 12 > m_bytes.size()) return -1;
        const int index = int(m_tree.dirs.size());
        m_tree.dirs.emplace_back();
        std::vector<TiffField> fields;
        for (uint16_t i = 0; i < count; ++i) {
            const qsizetype at = qsizetype(offset) + 2 + qsizetype(i) * 12;
            TiffField field;
            field.tag = order.U16(m_bytes, at);
            field.type = order.U16(m_bytes, at + 2);
            field.count = order.U32(m_bytes, at + 4);
            if (IsPointer(kind, field.tag)) {
                // A directory pointer: one LONG or IFD value.
                if (field.count != 1 || (field.type != 4 && field.type != 13)) continue;
                field.sub = Read(order.U32(m_bytes, at + 8), SubKind(kind, field.tag), depth + 1);
                if (field.sub < 0) continue;
                field.type = 4;
                fields.push_back(std::move(field));
                continue;
            }
            if (kind == Kind::First && !TiffDescribesPicture(field.tag)) continue;
            const uint32_t size = TiffReader::TypeSize(field.type);
            if (size == 0) continue;
            const uint64_t bytes = uint64_t(size) * field.count;
            if (bytes > uint64_t(kTiffMaxValue) || m_valueBytes + qsizetype(bytes) > kTiffMaxValues) continue;
            if (bytes <= 4) {
                field.value = m_bytes.mid(at + 8, qsizetype(bytes));
            } else {
                const uint32_t valueAt = order.U32(m_bytes, at + 8);
                if (valueAt > uint32_t(m_bytes.size()) || bytes > uint64_t(m_bytes.size()) - valueAt) continue;
                field.value = m_bytes.mid(qsizetype(valueAt), qsizetype(bytes));
            }
            m_valueBytes += qsizetype(bytes);
            fields.push_back(std::move(field));
        }
        std::stable_sort(fields.begin(), fields.end(), [](const TiffField& a, const TiffField& b) { return a.tag < b.tag; });
        m_tree.dirs[size_t(index)] = std::move(fields);
        return index;
    }

private:
    static bool IsPointer(Kind kind, uint16_t tag) {
        return (kind == Kind::First && (tag == kTagExifIfd || tag == kTagGpsIfd)) ||
               (kind == Kind::Exif && tag == kTagInteropIfd);
    }
    // The kind of directory a pointer tag of this one leads to (Leaf for the GPS and
    // interoperability directories, and for tags that are no pointer).
    static Kind SubKind(Kind kind, uint16_t tag) {
        return kind == Kind::First && tag == kTagExifIfd ? Kind::Exif : Kind::Leaf;
    }

    const QByteArray& m_bytes;
    TiffTree& m_tree;
    std::vector<uint32_t> m_seen;
    int m_entries = 0;
    qsizetype m_valueBytes = 0;
};

// A tree's directories appended to TIFF data of the given byte order, each value and table on a
// word boundary, every offset the data's own.
class TiffTreeWriter {
public:
    TiffTreeWriter(QByteArray& out, TiffOrder order, const TiffTree& tree) : m_out(out), m_order(order), m_tree(tree) {}

    // The 12 bytes of the field as an entry of the output; its sub-directory or its value, when
    // larger than the entry holds, appended first.
    QByteArray Entry(const TiffField& field) {
        QByteArray entry;
        m_order.Put16(entry, field.tag);
        m_order.Put16(entry, field.type);
        m_order.Put32(entry, field.count);
        if (field.sub >= 0) {
            m_order.Put32(entry, Directory(field.sub));
            return entry;
        }
        const QByteArray value = InOrder(field);
        if (value.size() <= 4) {
            entry += value;
            entry.append(4 - value.size(), '\0');
            return entry;
        }
        Align();
        m_order.Put32(entry, uint32_t(m_out.size()));
        m_out += value;
        return entry;
    }

    // Appends the directory of the tree (what it points to first) without a next directory;
    // answers its offset.
    uint32_t Directory(int index) {
        std::vector<std::pair<uint16_t, QByteArray>> entries;
        for (const TiffField& field : m_tree.dirs[size_t(index)]) entries.emplace_back(field.tag, Entry(field));
        return Table(std::move(entries), 0);
    }

    // Appends a directory of the entries (sorted by tag) and its link to the next one; its offset.
    uint32_t Table(std::vector<std::pair<uint16_t, QByteArray>> entries, uint32_t next) {
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Align();
        const uint32_t at = uint32_t(m_out.size());
        m_order.Put16(m_out, uint16_t(entries.size()));
        for (const auto& e : entries) m_out += e.second;
        m_order.Put32(m_out, next);
        return at;
    }

    void Align() {
        if (m_out.size() & 1) m_out.append('\0');
    }

private:
    // The field's values in the output's byte order.
    QByteArray InOrder(const TiffField& field) const {
        const uint32_t unit = TiffSwapUnit(field.type);
        if (m_order.little == m_tree.order.little || unit == 1) return field.value;
        QByteArray value = field.value;
        for (qsizetype at = 0; at + unit <= value.size(); at += unit) std::reverse(value.begin() + at, value.begin() + at + unit);
        return value;
    }

    QByteArray& m_out;
    TiffOrder m_order;
    const TiffTree& m_tree;
};

// The Exif of TIFF data (a TIFF file, or the TIFF block of a JPEG's APP1) as a tree; its first
// directory's index, or -1 when it does not read.
int ReadTiffTree(const QByteArray& bytes, TiffTree& tree) {
    uint32_t ifd0 = 0;
    if (!TiffHead(bytes, &tree.order, &ifd0)) return -1;
    return TiffTreeReader(bytes, tree).Read(ifd0, TiffTreeReader::Kind::First, 0);
}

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

QByteArray TiffWithMetadata(const QByteArray& tiff, const QByteArray& exif, const QByteArray& xmp) {
    if (exif.isEmpty() && xmp.isEmpty()) return tiff;
    TiffOrder order;
    uint32_t ifd = 0;
    if (!TiffHead(tiff, &order, &ifd)) return tiff;
    const uint16_t count = order.U16(tiff, ifd);
    if (qsizetype(ifd) + 2 + qsizetype(count) * 12 + 4 > tiff.size()) return tiff;
    // The photo's Exif: a block that does not read adds nothing.
    TiffTree tree;
    const int first = exif.isEmpty() ? -1 : ReadTiffTree(exif, tree);
    const std::vector<TiffField> added = first >= 0 ? tree.dirs[size_t(first)] : std::vector<TiffField>();
    // What the Exif says of a JPEG's compressed data (its components' order, its bits a pixel)
    // and its interoperability directory (the JPEG's DCF rules) are no TIFF's.
    for (const TiffField& field : added) {
        if (field.tag != kTagExifIfd || field.sub < 0) continue;
        std::vector<TiffField>& fields = tree.dirs[size_t(field.sub)];
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const TiffField& f) {
                                        return f.tag == kTagComponentsConfiguration ||
                                               f.tag == kTagCompressedBitsPerPixel || f.tag == kTagInteropIfd;
                                    }),
                     fields.end());
    }
    if (added.empty() && xmp.isEmpty()) return tiff;
    const auto brings = [&added](uint16_t tag) {
        return std::any_of(added.begin(), added.end(), [tag](const TiffField& f) { return f.tag == tag; });
    };
    // The TIFF's own entries, as they stand (their values stay where they are), but an older
    // packet and the directories the Exif brings anew.
    std::vector<std::pair<uint16_t, QByteArray>> entries;
    std::vector<uint16_t> own;
    for (uint16_t i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        const uint16_t tag = order.U16(tiff, at);
        if (tag == kTagXmp && !xmp.isEmpty()) continue;
        if ((tag == kTagExifIfd || tag == kTagGpsIfd) && brings(tag)) continue;
        entries.emplace_back(tag, tiff.mid(at, 12));
        own.push_back(tag);
    }
    const uint32_t next = order.U32(tiff, qsizetype(ifd) + 2 + qsizetype(count) * 12);
    // The values, the Exif's directories and the new first directory at the end of the file: the
    // TIFF's own description of its pixels wins over the photo's.
    QByteArray out = tiff;
    TiffTreeWriter writer(out, order, tree);
    for (const TiffField& field : added)
        if (field.sub >= 0 || std::find(own.begin(), own.end(), field.tag) == own.end())
            entries.emplace_back(field.tag, writer.Entry(field));
    if (!xmp.isEmpty()) {
        TiffField packet;
        packet.tag = kTagXmp;
        packet.type = 1;  // BYTE: the packet is stored as raw bytes
        packet.count = uint32_t(xmp.size());
        packet.value = xmp;
        entries.emplace_back(kTagXmp, writer.Entry(packet));
    }
    if (entries.size() > 0xFFFF) return tiff;
    const uint32_t newIfd = writer.Table(std::move(entries), next);
    if (out.size() > qsizetype(UINT32_MAX)) return tiff;
    QByteArray head;
    order.Put32(head, newIfd);
    out.replace(4, 4, head);
    return out;
}

QByteArray TiffExif(const QByteArray& tiff) {
    TiffTree tree;
    const int first = ReadTiffTree(tiff, tree);
    if (first < 0) return QByteArray();
    const std::vector<TiffField>& fields = tree.dirs[size_t(first)];
    if (std::none_of(fields.begin(), fields.end(),
                     [](const TiffField& f) { return f.sub >= 0 || !TiffEveryWriterTag(f.tag); }))
        return QByteArray();
    QByteArray out(tree.order.little ? "II" : "MM", 2);
    tree.order.Put16(out, 42);
    tree.order.Put32(out, 0);
    TiffTreeWriter writer(out, tree.order, tree);
    const uint32_t at = writer.Directory(first);
    if (out.size() > qsizetype(UINT32_MAX)) return QByteArray();
    QByteArray head;
    tree.order.Put32(head, at);
    out.replace(4, 4, head);
    return out;
}

QByteArray TiffXmp(const QByteArray& tiff) {
    TiffOrder order;
    uint32_t ifd = 0;
    if (!TiffHead(tiff, &order, &ifd)) return QByteArray();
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
