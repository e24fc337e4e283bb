/*
 * Takes a TIFF block apart just far enough to patch it without moving any byte. One walk goes from
 * IFD0 into its sub-directories, overwriting entries as it meets them and noting each byte range
 * in use as kept. A second walk, over IFD1, notes its ranges in a separate list. Only when both
 * lists are complete can the block be shortened or zeroed, because a range may serve both sides. A
 * failure on the IFD0 side discards the half-patched copy and answers empty.
 */
#include "platform/exif/ExifRewrite.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/exif/TiffReader.h"

namespace {

constexpr uint16_t kExifRwImageWidth = 0x0100;
constexpr uint16_t kExifRwImageLength = 0x0101;
constexpr uint16_t kExifRwStripOffsets = 0x0111;
constexpr uint16_t kExifRwOrientation = 0x0112;
constexpr uint16_t kExifRwStripByteCounts = 0x0117;
constexpr uint16_t kExifRwThumbnailOffset = 0x0201;
constexpr uint16_t kExifRwThumbnailLength = 0x0202;
constexpr uint16_t kExifRwExifIfd = 0x8769;
constexpr uint16_t kExifRwGpsIfd = 0x8825;
constexpr uint16_t kExifRwInteropIfd = 0xA005;
constexpr uint16_t kExifRwPixelX = 0xA002;
constexpr uint16_t kExifRwPixelY = 0xA003;
constexpr uint16_t kExifRwShort = 3;
constexpr uint16_t kExifRwLong = 4;
// Gaps of alignment between the dropped parts at the block's end.
constexpr uint64_t kExifRwPadding = 3;

// Half-open: begin belongs to the range, end does not, so {0, 8} is bytes 0 to 7.
struct ExifRwRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// A tag is judged together with the directory holding it, so the same number met elsewhere is left
// alone.
enum class ExifRwDir { Ifd0, Exif, Gps, Interop, Ifd1 };

// Good for one Run: the seen offsets, entry total and range lists build up and are not reset.
class ExifRwBlock {
public:
    explicit ExifRwBlock(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    QByteArray Run(int width, int height) {
        if (m_bytes.size() < 8) return QByteArray();
        const char* d = m_bytes.constData();
        if (d[0] == 'I' && d[1] == 'I')
            m_big = false;
        else if (d[0] == 'M' && d[1] == 'M')
            m_big = true;
        else
            return QByteArray();
        // Read in the byte order just chosen, so a marker that disagrees with the data fails here
        // too.
        if (u16(2) != 42) return QByteArray();
        // The header counts as kept, so an IFD1 range pointing into it cannot get it zeroed.
        m_kept.push_back({0, 8});
        // A negative size would become a huge unsigned number in the cast, hence 0.
        m_width = uint32_t(std::max(width, 0));
        m_height = uint32_t(std::max(height, 0));

        uint64_t nextField = 0;
        if (!walk(u32(4), ExifRwDir::Ifd0, 0, m_kept, &nextField)) return QByteArray();
        if (nextField == 0) return QByteArray();  // IFD0 must end with its link: it is cut below
        const uint32_t ifd1 = u32(nextField);
        if (ifd1 != 0) {
            // IFD1 is dropped whether or not it reads: its link goes either way.
            std::vector<ExifRwRange> dropped;
            // Collected in a local list, so the ranges of a walk that fails halfway are not used.
            // The seen offsets are shared with the first walk: a link back to IFD0 or one of its
            // sub-directories fails here.
            if (walk(ifd1, ExifRwDir::Ifd1, 0, dropped, nullptr)) m_dropped = std::move(dropped);
            put32(nextField, 0);
            removeDropped();
        }
        return m_bytes;
    }

private:
    // Subtracts instead of adding, so a huge length cannot wrap around. With 100 bytes, offset 96
    // and length 4 fit, length 5 does not.
    bool fits(uint64_t at, uint64_t length) const {
        const uint64_t size = uint64_t(m_bytes.size());
        return at <= size && length <= size - at;
    }
    uint8_t byte(uint64_t at) const { return uint8_t(m_bytes.constData()[at]); }
    // The readers and writers check nothing themselves; callers must have passed the position
    // through fits or derived it from a checked table.
    uint16_t u16(uint64_t at) const {
        return m_big ? uint16_t(byte(at) << 8 | byte(at + 1)) : uint16_t(byte(at + 1) << 8 | byte(at));
    }
    uint32_t u32(uint64_t at) const {
        return m_big ? uint32_t(byte(at)) << 24 | uint32_t(byte(at + 1)) << 16 | uint32_t(byte(at + 2)) << 8 | byte(at + 3)
                     : uint32_t(byte(at + 3)) << 24 | uint32_t(byte(at + 2)) << 16 | uint32_t(byte(at + 1)) << 8 | byte(at);
    }
    void put16(uint64_t at, uint16_t v) {
        // The non-const data() detaches the implicitly shared array, so the first write leaves the
        // caller's block untouched.
        char* p = m_bytes.data() + at;
        p[m_big ? 0 : 1] = char(v >> 8);
        p[m_big ? 1 : 0] = char(v & 0xFF);
    }
    void put32(uint64_t at, uint32_t v) {
        char* p = m_bytes.data() + at;
        for (int i = 0; i < 4; ++i) p[m_big ? 3 - i : i] = char((v >> (8 * i)) & 0xFF);
    }
    // One entry made a single value of the type, kept in the entry itself.
    void setEntry(uint64_t entry, uint16_t type, uint32_t value) {
        put16(entry + 2, type);
        put32(entry + 4, 1);
        // A SHORT fills only the first two of these four bytes; clearing all of them first removes
        // what is left of an old value or offset.
        put32(entry + 8, 0);
        if (type == kExifRwShort)
            put16(entry + 8, uint16_t(value));
        else
            put32(entry + 8, value);
    }
    // 65535 is stored as a SHORT, 65536 as a LONG.
    void setSize(uint64_t entry, uint32_t value) { setEntry(entry, value <= 0xFFFF ? kExifRwShort : kExifRwLong, value); }

    // Walks the directory at the offset: notes the bytes it uses in `uses`, patches what the new
    // picture changes, follows its sub-directories. `nextField`, when asked, receives where the
    // link to the next directory lies (0 when the directory ends without one).
    bool walk(uint32_t offset, ExifRwDir dir, int depth, std::vector<ExifRwRange>& uses, uint64_t* nextField) {
        if (depth > 3 || offset < 8 || !fits(offset, 2)) return false;
        // Also refuses a directory reached through two different entries, not just a true cycle.
        if (!m_seen.insert(offset).second) return false;  // a loop
        const uint32_t count = u16(offset);
        if (count > uint32_t(ExifRewrite::kMaxEntriesPerIfd)) return false;
        // Summed over all directories of the block, IFD1 included.
        m_total += int(count);
        if (m_total > ExifRewrite::kMaxEntriesTotal) return false;
        const uint64_t table = uint64_t(offset) + 2;
        if (!fits(table, uint64_t(count) * 12)) return false;
        uint64_t tableEnd = table + uint64_t(count) * 12;
        if (fits(tableEnd, 4)) {
            if (nextField) *nextField = tableEnd;
            tableEnd += 4;
        } else if (nextField) {
            *nextField = 0;
        }
        // The link field belongs to the range, so IFD0's link stays in place when the tail is cut.
        uses.push_back({offset, tableEnd});

        uint32_t thumbOffset = 0, thumbLength = 0, stripOffset = 0, stripLength = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entry = table + uint64_t(i) * 12;
            const uint16_t tag = u16(entry);
            const uint16_t type = u16(entry + 2);
            const uint32_t n = u32(entry + 4);
            // Multiplied in 64 bits: 0x20000000 values of eight bytes would wrap to 0 in 32 and
            // pass as stored inside the entry.
            const uint64_t bytes = uint64_t(TiffReader::TypeSize(type)) * n;
            // Values too large for the entry lie elsewhere in the block; those that do not are
            // no concern here (nothing is moved, so nothing of them is read or written).
            if (bytes > 4) {
                const uint32_t at = u32(entry + 8);
                if (fits(at, bytes)) uses.push_back({at, at + bytes});
            }
            const bool single = n == 1 && (type == kExifRwShort || type == kExifRwLong);
            // A SHORT sits in the first two bytes of the field in either byte order; read as 32
            // bits, a big-endian 6 would come out as 0x00060000.
            const uint32_t value = !single ? 0 : type == kExifRwShort ? u16(entry + 8) : u32(entry + 8);
            switch (dir) {
            case ExifRwDir::Ifd0:
                // A sub-directory that cannot be walked fails the whole block; a pointer that is
                // not a single SHORT or LONG is not followed.
                if (tag == kExifRwOrientation) setEntry(entry, kExifRwShort, 1);
                else if (tag == kExifRwImageWidth) setSize(entry, m_width);
                else if (tag == kExifRwImageLength) setSize(entry, m_height);
                else if (tag == kExifRwExifIfd && single && !walk(value, ExifRwDir::Exif, depth + 1, uses, nullptr))
                    return false;
                else if (tag == kExifRwGpsIfd && single && !walk(value, ExifRwDir::Gps, depth + 1, uses, nullptr))
                    return false;
                break;
            case ExifRwDir::Exif:
                // LONG whatever the size, unlike IFD0's width and length.
                if (tag == kExifRwPixelX) setEntry(entry, kExifRwLong, m_width);
                else if (tag == kExifRwPixelY) setEntry(entry, kExifRwLong, m_height);
                else if (tag == kExifRwInteropIfd && single &&
                         !walk(value, ExifRwDir::Interop, depth + 1, uses, nullptr))
                    return false;
                break;
            case ExifRwDir::Ifd1:
                // Offset and length are separate entries, so their range can only be noted once
                // the loop has seen both.
                if (tag == kExifRwThumbnailOffset) thumbOffset = value;
                else if (tag == kExifRwThumbnailLength) thumbLength = value;
                else if (tag == kExifRwStripOffsets) stripOffset = value;
                else if (tag == kExifRwStripByteCounts) stripLength = value;
                break;
            case ExifRwDir::Gps:
            case ExifRwDir::Interop:
                break;
            }
        }
        if (thumbLength > 0 && fits(thumbOffset, thumbLength)) uses.push_back({thumbOffset, uint64_t(thumbOffset) + thumbLength});
        if (stripLength > 0 && fits(stripOffset, stripLength)) uses.push_back({stripOffset, uint64_t(stripOffset) + stripLength});
        return true;
    }

    // The dropped parts go: cut off when they fill the block's end after all that is kept, else
    // zeroed where nothing kept lies.
    void removeDropped() {
        if (m_dropped.empty()) return;
        uint64_t keptEnd = 0;
        for (const ExifRwRange& r : m_kept) keptEnd = std::max(keptEnd, r.end);
        std::vector<ExifRwRange> dropped = m_dropped;
        std::sort(dropped.begin(), dropped.end(), [](const ExifRwRange& a, const ExifRwRange& b) { return a.begin < b.begin; });
        const uint64_t size = uint64_t(m_bytes.size());
        // The ranges are sorted, so the first one starts lowest; if it begins before the last kept
        // byte, cutting there would lose kept data.
        bool tail = dropped.front().begin >= keptEnd;
        uint64_t covered = dropped.front().begin;
        for (const ExifRwRange& r : dropped) {
            if (r.begin > covered + kExifRwPadding) tail = false;
            // The maximum, because a dropped range may lie inside an earlier one.
            covered = std::max(covered, r.end);
        }
        if (covered + kExifRwPadding < size) tail = false;
        if (tail) {
            // Example: kept data ends at 200, dropped ranges are 200 to 260 and 262 to 900, the
            // block has 901 bytes. The gaps of 2 and 1 count as padding, and the block is cut to
            // 200 bytes.
            m_bytes.truncate(qsizetype(dropped.front().begin));
            return;
        }
        // The kept parts, sorted and merged, spare their bytes.
        std::vector<ExifRwRange> kept = m_kept;
        std::sort(kept.begin(), kept.end(), [](const ExifRwRange& a, const ExifRwRange& b) { return a.begin < b.begin; });
        // Merging leaves disjoint ranges whose ends ascend too, which the binary search by end
        // below relies on.
        std::vector<ExifRwRange> merged;
        for (const ExifRwRange& r : kept) {
            if (!merged.empty() && r.begin <= merged.back().end)
                merged.back().end = std::max(merged.back().end, r.end);
            else
                merged.push_back(r);
        }
        for (const ExifRwRange& r : dropped) {
            uint64_t at = r.begin;
            auto k = std::upper_bound(merged.begin(), merged.end(), at,
                                      [](uint64_t value, const ExifRwRange& range) { return value < range.end; });
            while (at < r.end) {
                // Zeroes up to the next kept range, then jumps past it. Dropping 100 to 200 around
                // a kept 120 to 140 clears 100 to 119 and 140 to 199. When the position already
                // lies inside a kept range, stop is not above it and nothing is filled.
                const uint64_t stop = k == merged.end() ? r.end : std::min(r.end, k->begin);
                if (at < stop) std::fill(m_bytes.begin() + qsizetype(at), m_bytes.begin() + qsizetype(stop), '\0');
                if (k == merged.end()) break;
                at = std::max(at, k->end);
                ++k;
            }
        }
    }

    QByteArray m_bytes;
    bool m_big = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int m_total = 0;
    std::set<uint32_t> m_seen;
    std::vector<ExifRwRange> m_kept;
    std::vector<ExifRwRange> m_dropped;
};

}  // namespace

namespace ExifRewrite {

QByteArray ForNewPicture(const QByteArray& tiff, int width, int height) {
    if (tiff.isEmpty()) return QByteArray();
    return ExifRwBlock(tiff).Run(width, height);
}

}  // namespace ExifRewrite
