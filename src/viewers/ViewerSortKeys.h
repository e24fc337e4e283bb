#pragma once
// The sort keys of the folder viewer's sort modes, each read from an item with one call to the
// file system: a statx for sizes, times and the modes that need only the item's presence, one
// extended-attribute read for the name (the hide-extension flag), the label and the creator. The
// same call tells whether the item still exists; only an item that is not where it was recorded,
// or that resolves aliases, is asked the long way (TavraFile::Exists, then its FolderItem).
//
// Modes: 1 display name, 4 extension, 7 creation time (statx birth time, else the modification
// time), 5 size (unsigned 64-bit), 8 modification time, 9 the parent folder's path, 10 label
// (user.tavra.label, 0 to 7), 11 creator (user.tavra.creator, four characters), 1000 a random
// number from 0 to below 1.
// Threads: any; keeps nothing.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class TavraFile;

namespace ViewerSortKeys {

enum class KeyKind { Text, Bytes, Unsigned, Signed, Real, None };

// One item's key; the member of the mode's kind is set.
struct SortKey {
    QString text;     // Text: compared as folded here, without regard to letter case
    QByteArray bytes; // Bytes: paths, compared byte for byte
    uint64_t whole = 0;   // Unsigned
    int64_t signedWhole = 0;  // Signed (nanoseconds, labels)
    double real = 0;  // Real
};

// The kind of the mode's keys; None for a mode without a key.
KeyKind KindOf(int32_t mode);
// The key of the item for the mode; nullopt when the item no longer exists (or the mode has no
// key).
std::optional<SortKey> ReadKey(TavraFile& file, int32_t mode);

}  // namespace ViewerSortKeys
