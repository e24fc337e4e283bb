/*
 * Captures which file-system object a path leads to, stores that identity with the path as bytes,
 * and later tells whether an item is still the same object. OfItem and Names both take the
 * identity from IdentityAt, so a stored record and a live item are compared by the same measure.
 * ToBytes and FromBytes share one set of offsets and must change together.
 */
#include "model/AliasRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>

#include "model/ByteFields.h"

namespace {
constexpr char kMagic[4] = {'T', 'v', 'A', 'l'};
constexpr uint8_t kFlagBirth = 0x01;
constexpr uint8_t kFlagDirectory = 0x02;
constexpr uint8_t kKnownFlags = kFlagBirth | kFlagDirectory;

using ByteFields::GetLE;
using ByteFields::PutLE;

// The identity of the item at the path itself (statx without following a link). The birth
// time counts only where the file system reports one: the change time that FolderItem falls
// back on moves with every rename and would make a moved file look like another.
struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birthNs = 0;
    bool hasBirthTime = false;
    bool directory = false;
};

std::optional<Identity> IdentityAt(const QByteArray& path) {
    struct statx sx {};
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    Identity id;
    // st_dev as stat reports it, so records agree with FolderItem::Info().
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.inode = sx.stx_ino;
    id.directory = S_ISDIR(sx.stx_mode);
    // statx can succeed without a birth time; the returned mask tells whether the field was
    // filled.
    if (sx.stx_mask & STATX_BTIME) {
        id.hasBirthTime = true;
        // For example, 2 s and 5 ns give 2000000005.
        id.birthNs = int64_t(sx.stx_btime.tv_sec) * 1000000000LL + sx.stx_btime.tv_nsec;
    }
    return id;
}
}  // namespace

QByteArray AliasRecord::ToBytes() const {
    QByteArray out;
    out.reserve(kHeaderSize + path.size());
    out.append(kMagic, 4);
    out.append(char(kVersion));
    out.append(char((hasBirthTime ? kFlagBirth : 0) | (directory ? kFlagDirectory : 0)));
    // The length is not checked here: OfItem and FromBytes keep it within kMaxPathBytes, which
    // fits two bytes.
    PutLE(out, uint64_t(path.size()), 2);
    PutLE(out, device, 8);
    PutLE(out, inode, 8);
    // An unknown birth time is written as 0, since FromBytes refuses any other value without the
    // flag.
    PutLE(out, uint64_t(hasBirthTime ? birthNs : 0), 8);
    out.append(path);
    return out;
}

std::optional<AliasRecord> AliasRecord::FromBytes(const QByteArray& bytes) {
    // Guards the fixed-offset reads below; the extra byte is the shortest path, "/".
    if (bytes.size() < kHeaderSize + 1) return std::nullopt;
    if (std::memcmp(bytes.constData(), kMagic, 4) != 0) return std::nullopt;
    if (uint8_t(bytes[4]) != kVersion) return std::nullopt;
    const uint8_t flags = uint8_t(bytes[5]);
    if (flags & ~kKnownFlags) return std::nullopt;
    const qsizetype pathBytes = qsizetype(GetLE(bytes, 6, 2));
    if (pathBytes < 1 || pathBytes > kMaxPathBytes) return std::nullopt;
    // A 10-byte path needs exactly 42 bytes, so both a cut record and trailing bytes are refused.
    if (bytes.size() != kHeaderSize + pathBytes) return std::nullopt;

    AliasRecord rec;
    rec.hasBirthTime = flags & kFlagBirth;
    rec.directory = flags & kFlagDirectory;
    rec.device = GetLE(bytes, 8, 8);
    rec.inode = GetLE(bytes, 16, 8);
    rec.birthNs = int64_t(GetLE(bytes, 24, 8));
    if (!rec.hasBirthTime && rec.birthNs != 0) return std::nullopt;
    rec.path = bytes.mid(kHeaderSize, pathBytes);
    // A NUL would end the path early in system calls, which would then look at another item.
    if (rec.path[0] != '/' || rec.path.contains('\0')) return std::nullopt;
    return rec;
}

std::optional<AliasRecord> AliasRecord::OfItem(const FolderItem& item) {
    if (item.IsNull()) return std::nullopt;
    const QByteArray& path = item.NativePathBytes();
    // FromBytes would refuse a record with a longer path.
    if (path.size() > kMaxPathBytes) return std::nullopt;
    const std::optional<Identity> id = IdentityAt(path);
    if (!id) return std::nullopt;
    AliasRecord rec;
    rec.path = path;
    rec.device = id->device;
    rec.inode = id->inode;
    rec.birthNs = id->hasBirthTime ? id->birthNs : 0;
    rec.hasBirthTime = id->hasBirthTime;
    rec.directory = id->directory;
    return rec;
}

// The path is not compared, so a moved or renamed item still matches. The identity is read from
// the disk at each call.
bool AliasRecord::Names(const FolderItem& item) const {
    if (item.IsNull()) return false;
    const std::optional<Identity> id = IdentityAt(item.NativePathBytes());
    if (!id || id->device != device || id->inode != inode || id->directory != directory) return false;
    if (hasBirthTime && id->hasBirthTime && id->birthNs != birthNs) return false;
    return true;
}
