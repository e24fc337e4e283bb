#include "platform/exif/TiffReader.h"

#include <QSet>
#include <cstring>

#include "framework/Exceptions.h"

namespace {

constexpr uint16_t kTagExifIfd = 0x8769;
constexpr uint16_t kTagGpsIfd = 0x8825;
constexpr uint16_t kTagInteropIfd = 0xA005;
constexpr uint16_t kTagThumbnailOffset = 0x0201;
constexpr uint16_t kTagThumbnailLength = 0x0202;

[[noreturn]] void fail(const char* what) {
    throw RuntimeException(QStringLiteral("TIFF/Exif: %1").arg(QLatin1String(what)));
}

class Parser {
public:
    Parser(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    TiffReader::Contents Run() {
        if (m_size < 8) fail("header too short");
        if (m_data[0] == 'I' && m_data[1] == 'I')
            m_big = false;
        else if (m_data[0] == 'M' && m_data[1] == 'M')
            m_big = true;
        else
            fail("no byte order mark");
        if (u16(2) != 42) fail("not 42");
        m_out.bigEndian = m_big;
        const uint32_t next = readIfd(TiffReader::Directory::Ifd0, u32(4), 0);
        // IFD1 holds the thumbnail; further directories are not read.
        if (next != 0) readIfd(TiffReader::Directory::Ifd1, next, 0);
        findThumbnail();
        // Moving m_out away leaves it spent, so a Parser serves for one Run.
        return std::move(m_out);
    }

private:
    // Written without offset + length, so the test cannot wrap. The multi-byte readers go through
    // it, so a bad offset raises before the buffer is touched.
    void need(uint64_t offset, uint64_t length) const {
        if (offset > m_size || length > m_size - offset) fail("offset past the end");
    }
    uint16_t u16(uint64_t at) const {
        need(at, 2);
        const uint8_t* p = m_data + at;
        return m_big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
    }
    uint32_t u32(uint64_t at) const {
        need(at, 4);
        const uint8_t* p = m_data + at;
        return m_big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Each half is already in the right byte order; only which half comes first still depends on
    // m_big.
    uint64_t u64(uint64_t at) const {
        const uint64_t a = u32(at), b = u32(at + 4);
        return m_big ? (a << 32 | b) : (b << 32 | a);
    }

    double number(uint16_t type, uint64_t at) const {
        switch (type) {
        case TiffReader::Byte: need(at, 1); return m_data[at];
        case TiffReader::SByte: need(at, 1); return int8_t(m_data[at]);
        case TiffReader::Short: return u16(at);
        case TiffReader::SShort: return int16_t(u16(at));
        case TiffReader::Long: case TiffReader::IfdPointer: return u32(at);
        case TiffReader::SLong: return int32_t(u32(at));
        case TiffReader::Rational: {
            const uint32_t n = u32(at), d = u32(at + 4);
            // A zero denominator gives 0 instead of infinity or NaN.
            return d == 0 ? 0.0 : double(n) / d;
        }
        case TiffReader::SRational: {
            const int32_t n = int32_t(u32(at)), d = int32_t(u32(at + 4));
            return d == 0 ? 0.0 : double(n) / d;
        }
        case TiffReader::Float: {
            const uint32_t bits = u32(at);
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        case TiffReader::Double: {
            const uint64_t bits = u64(at);
            double d;
            std::memcpy(&d, &bits, 8);
            return d;
        }
        default: return 0;
        }
    }

    // Reads one directory and the directories it points to; answers its next-directory offset.
    uint32_t readIfd(TiffReader::Directory kind, uint32_t offset, int depth) {
        if (depth > TiffReader::kMaxDepth) fail("directories nested too deep");
        if (m_visited.contains(offset)) fail("directory loop");
        m_visited.insert(offset);
        const uint16_t count = u16(offset);
        if (count > TiffReader::kMaxEntriesPerIfd) fail("too many entries in a directory");
        m_total += count;
        if (m_total > TiffReader::kMaxEntriesTotal) fail("too many entries");
        need(uint64_t(offset) + 2, uint64_t(count) * 12 + 4);

        TiffReader::Ifd ifd;
        ifd.directory = kind;
        ifd.offset = offset;
        ifd.entries.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = uint64_t(offset) + 2 + uint64_t(i) * 12;
            TiffReader::Entry entry;
            entry.tag = u16(at);
            entry.type = u16(at + 2);
            entry.count = u32(at + 4);
            const uint32_t size = TiffReader::TypeSize(entry.type);
            if (size == 0) continue;
            const uint64_t total = uint64_t(size) * entry.count;
            const uint64_t valueAt = total <= 4 ? at + 8 : u32(at + 8);
            need(valueAt, total);
            if (entry.type == TiffReader::Ascii || entry.type == TiffReader::Undefined) {
                const int n = int(std::min<uint64_t>(total, TiffReader::kMaxBytes));
                entry.bytes = QByteArray(reinterpret_cast<const char*>(m_data + valueAt), n);
                if (entry.type == TiffReader::Ascii) {
                    const int nul = entry.bytes.indexOf('\0');
                    if (nul >= 0) entry.bytes.truncate(nul);
                }
            } else {
                const uint64_t n = std::min<uint64_t>(entry.count, TiffReader::kMaxNumbers);
                entry.numbers.reserve(size_t(n));
                for (uint64_t k = 0; k < n; ++k) entry.numbers.push_back(number(entry.type, valueAt + k * size));
            }
            ifd.entries.push_back(std::move(entry));
        }
        const uint32_t next = u32(uint64_t(offset) + 2 + uint64_t(count) * 12);
        m_out.directories.push_back(std::move(ifd));
        const size_t self = m_out.directories.size() - 1;

        auto follow = [&](uint16_t tag, TiffReader::Directory sub) {
            const TiffReader::Entry* e = m_out.directories[self].Find(tag);
            if (!e || e->numbers.empty() || !e->IsInteger()) return;
            const double at = e->numbers.front();
            if (at <= 0 || at > 0xFFFFFFFFu) fail("bad directory pointer");
            readIfd(sub, uint32_t(at), depth + 1);
        };
        if (kind == TiffReader::Directory::Ifd0) {
            follow(kTagExifIfd, TiffReader::Directory::Exif);
            follow(kTagGpsIfd, TiffReader::Directory::Gps);
        } else if (kind == TiffReader::Directory::Exif) {
            follow(kTagInteropIfd, TiffReader::Directory::Interop);
        }
        return next;
    }

    void findThumbnail() {
        const TiffReader::Entry* at = m_out.Find(TiffReader::Directory::Ifd1, kTagThumbnailOffset);
        const TiffReader::Entry* length = m_out.Find(TiffReader::Directory::Ifd1, kTagThumbnailLength);
        if (!at || !length || at->numbers.empty() || length->numbers.empty()) return;
        const double o = at->numbers.front(), n = length->numbers.front();
        // Both values come from at most 32 bits, so their sum is exact as a double and cannot
        // wrap. A thumbnail that does not fit is ignored instead of failing the parse.
        if (o <= 0 || n <= 0 || o + n > double(m_size)) return;
        m_out.thumbnailOffset = uint32_t(o);
        m_out.thumbnailLength = uint32_t(n);
    }

    const uint8_t* m_data;
    size_t m_size;
    bool m_big = false;
    int m_total = 0;
    QSet<uint32_t> m_visited;
    TiffReader::Contents m_out;
};

}  // namespace

bool TiffReader::Entry::IsInteger() const {
    switch (type) {
    case Byte: case SByte: case Short: case SShort: case Long: case SLong: case IfdPointer: return true;
    default: return false;
    }
}

// With duplicate tags the first entry wins. The pointer refers into entries and is valid only
// while that vector is unchanged.
const TiffReader::Entry* TiffReader::Ifd::Find(uint16_t tag) const {
    for (const Entry& e : entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

const TiffReader::Ifd* TiffReader::Contents::Find(Directory directory) const {
    for (const Ifd& ifd : directories)
        if (ifd.directory == directory) return &ifd;
    return nullptr;
}

const TiffReader::Entry* TiffReader::Contents::Find(Directory directory, uint16_t tag) const {
    const Ifd* ifd = Find(directory);
    return ifd ? ifd->Find(tag) : nullptr;
}

TiffReader::Contents TiffReader::Parse(const uint8_t* data, size_t size) {
    // Null data thus ends in Run's "header too short" error.
    if (!data) size = 0;
    return Parser(data, size).Run();
}

uint32_t TiffReader::TypeSize(uint16_t type) {
    switch (type) {
    case Byte: case Ascii: case SByte: case Undefined: return 1;
    case Short: case SShort: return 2;
    case Long: case SLong: case Float: case IfdPointer: return 4;
    case Rational: case SRational: case Double: return 8;
    default: return 0;
    }
}

bool TiffReader::LooksLikeTiff(const uint8_t* data, size_t size) {
    if (!data || size < 4) return false;
    // '*' is 42, so this compares the byte order mark and the number 42 in the matching order.
    return (std::memcmp(data, "II*\0", 4) == 0) || (std::memcmp(data, "MM\0*", 4) == 0);
}
