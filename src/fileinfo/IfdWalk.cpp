/*
 * Reads one directory into memory under limits that the whole walk shares. Read does not call
 * Limits::Enter itself, so that check belongs before each call. Entry keeps the raw field bytes,
 * which Whole and Short decode once the value is wanted.
 */
#include "fileinfo/IfdWalk.h"

#include <algorithm>

namespace IfdWalk {

uint32_t Entry::Whole(bool littleEndian) const {
    return littleEndian ? uint32_t(field[0]) | uint32_t(field[1]) << 8 | uint32_t(field[2]) << 16 | uint32_t(field[3]) << 24
                        : uint32_t(field[0]) << 24 | uint32_t(field[1]) << 16 | uint32_t(field[2]) << 8 | uint32_t(field[3]);
}

// Bytes FF FE in little-endian order give 0xFEFF: 65279 in general, but -257 for type 8, the
// signed one.
int32_t Entry::Short(bool littleEndian) const {
    const uint16_t v = littleEndian ? uint16_t(field[0] | field[1] << 8) : uint16_t(field[0] << 8 | field[1]);
    return type == 8 ? int32_t(int16_t(v)) : int32_t(v);
}

bool Limits::Enter(uint64_t position) {
    if (directories >= kMaxDirectories || entries >= kMaxEntries) return false;
    if (!seen.insert(position).second) return false;
    ++directories;
    return true;
}

uint64_t Limits::TakeText(uint64_t wanted) {
    // The inner min keeps the subtraction from wrapping below zero. With 60,000 bytes used, a wish
    // for 10,000 gets 5,536.
    const uint64_t take = std::min(wanted, kMaxTextBytes - std::min(textBytes, kMaxTextBytes));
    textBytes += take;
    return take;
}

Directory Read(ByteReader& file, uint64_t position, Limits& limits, int directoryKind) {
    Directory d;
    file.SetPosition(position);
    const uint16_t count = file.ReadU16();
    d.declaredCount = count;
    // Entries that would lie past the file's end are never read (64-bit arithmetic throughout).
    const uint64_t start = position + 2;
    // In a file of 40 bytes with the directory at 8, entries start at 10, so (40 - 10) / 12 = 2
    // fit, whatever the count says.
    const uint64_t fitting = start >= file.Size() ? 0 : (file.Size() - start) / 12;
    const uint64_t allowed = uint64_t(std::max(0, kMaxEntries - limits.entries));
    const uint64_t n = std::min<uint64_t>({count, fitting, allowed});
    d.entries.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) {
        Entry e;
        e.tag = file.ReadU16();
        e.type = file.ReadU16();
        e.count = file.ReadU32();
        const QByteArray field = file.Read(4);
        for (qsizetype b = 0; b < field.size(); ++b) e.field[b] = uint8_t(field[b]);
        e.directory = directoryKind;
        d.entries.push_back(e);
    }
    limits.entries += int(n);
    // The link lies behind the last declared entry, so a shortened directory leaves next at 0.
    if (n == count) {
        file.SetPosition(start + uint64_t(count) * 12);
        d.next = file.ReadU32();
    }
    return d;
}

}  // namespace IfdWalk
