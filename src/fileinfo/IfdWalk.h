#pragma once
// The directory walk the TIFF and Exif readers share: one image file directory read at a file
// position through the bounded byte reader (entry count, 12-byte entries, link to the next), and
// the limits that keep a damaged or hostile file cheap: at most 32 directories and 4,096 entries
// a file, a directory met twice ends the walk (a cycle), and at most 64 KiB of text.
#include <QByteArray>
#include <cstdint>
#include <set>
#include <vector>

#include "fileinfo/ByteReader.h"

namespace IfdWalk {

constexpr int kMaxDirectories = 32;
constexpr int kMaxEntries = 4096;
constexpr uint64_t kMaxTextBytes = 64 * 1024;

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t field[4] = {0, 0, 0, 0};  // the value field's bytes in file order
    int directory = 0;                 // 0 for the picture's own directories, 1 for later ones

    // The field's 32 bits in the file's byte order.
    uint32_t Whole(bool littleEndian) const;
    // The 16-bit number in the field's first two bytes (signed for SSHORT).
    int32_t Short(bool littleEndian) const;
};

struct Limits {
    int directories = 0;
    int entries = 0;
    uint64_t textBytes = 0;
    std::set<uint64_t> seen;
    // False (and nothing counted) when the walk must stop before the directory at `position`.
    bool Enter(uint64_t position);
    // Caps a text read to what remains of the budget.
    uint64_t TakeText(uint64_t wanted);
};

struct Directory {
    std::vector<Entry> entries;
    int32_t declaredCount = 0;  // the entry count as the file gives it
    uint32_t next = 0;          // link to the next directory; 0 for none
};

// Reads the directory at `position` (the entry count as an unsigned 16-bit number); entries
// beyond the file's end or the entry budget are not read.
Directory Read(ByteReader& file, uint64_t position, Limits& limits, int directoryKind);

}  // namespace IfdWalk
