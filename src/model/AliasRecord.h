#pragma once
// The bytes of one alias record, and the identity of a file-system item that it keeps.
//
// Layout (version 1, little-endian, exactly 32 + n bytes):
//   0  "TvAl"            magic
//   4  u8   version      1
//   5  u8   flags        bit 0 birth time known, bit 1 folder; other bits must be 0
//   6  u16  n            byte length of the path, 1..4095
//   8  u64  device       st_dev of the item
//  16  u64  inode        st_ino of the item
//  24  i64  birth        birth time in nanoseconds since 1970 (0 unless bit 0 is set)
//  32  n bytes           the absolute path, starting with "/", without NUL bytes
// The reader checks every field and the total length: the bytes come from files and settings.
//
// Threads: values only; any thread.
#include <QByteArray>

#include <cstdint>
#include <optional>

#include "framework/FolderItem.h"

struct AliasRecord {
    QByteArray path;  // absolute path as the file system's bytes
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birthNs = 0;
    bool hasBirthTime = false;
    bool directory = false;

    static constexpr int kVersion = 1;
    static constexpr int kHeaderSize = 32;
    static constexpr int kMaxPathBytes = 4095;

    QByteArray ToBytes() const;
    // nullopt for anything that is not a well-formed record of a known version.
    static std::optional<AliasRecord> FromBytes(const QByteArray& bytes);

    // The record of an existing item (the item itself: a symbolic link is not followed);
    // nullopt for the null item, a missing one, or a path too long for a record.
    static std::optional<AliasRecord> OfItem(const FolderItem& item);

    // True when the item at that path is the recorded one: same device, inode and kind, and the
    // same birth time where both sides know it (so a reused inode number is not taken for it).
    bool Names(const FolderItem& item) const;
};
