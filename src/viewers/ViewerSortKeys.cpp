#include "viewers/ViewerSortKeys.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <typeinfo>

#include "framework/FolderItem.h"
#include "model/BasicFileInfoFinder.h"
#include "model/FileTypeMng.h"
#include "model/TavraFolder.h"

namespace {

const char* const kSortKeyHideExtension = "user.tavra.hideext";
const char* const kSortKeyLabel = "user.tavra.label";
const char* const kSortKeyCreator = "user.tavra.creator";

// What one look at an item found.
enum class SortLook { Found, Missing, Unsure };

SortLook LookFromErrno(int error) {
    if (error == ENOENT || error == ENOTDIR) return SortLook::Missing;
    // EACCES and the like say nothing sure about the item itself.
    return error == EACCES || error == ELOOP || error == ENAMETOOLONG ? SortLook::Unsure : SortLook::Found;
}

// One extended attribute with one call for the small values the keys use; a longer value is read
// the ordinary way. `value` stays empty when the item has no such attribute.
SortLook ReadSortAttribute(const FolderItem& item, const char* name, QByteArray& value) {
    value.clear();
    char buffer[64];
    const ssize_t got = ::lgetxattr(item.NativePathBytes().constData(), name, buffer, sizeof buffer);
    if (got >= 0) {
        value = QByteArray(buffer, qsizetype(got));
        return SortLook::Found;
    }
    const int error = errno;
    if (error == ERANGE) {
        value = item.Attribute(name).value_or(QByteArray());
        return SortLook::Found;
    }
    return LookFromErrno(error);
}

int64_t NsOf(const struct statx_timestamp& t) { return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec; }

SortLook KeyFromItem(const FolderItem& item, int32_t mode, ViewerSortKeys::SortKey& key) {
    if (item.IsNull()) return SortLook::Missing;
    QByteArray value;
    switch (mode) {
    case 1: {
        const SortLook look = ReadSortAttribute(item, kSortKeyHideExtension, value);
        if (look == SortLook::Found)
            key.text = FolderItem::DisplayNameOf(item.Name(), value == "1").toCaseFolded();
        return look;
    }
    case 10: {
        const SortLook look = ReadSortAttribute(item, kSortKeyLabel, value);
        key.signedWhole = BasicFileInfo::FileLabelOf(value);
        return look;
    }
    case 11: {
        const SortLook look = ReadSortAttribute(item, kSortKeyCreator, value);
        key.text = FolderItem::FourCharCodeOf(value).toCaseFolded();
        return look;
    }
    default:
        break;
    }
    struct statx sx {};
    const unsigned mask = mode == 7 ? (STATX_MTIME | STATX_BTIME) : mode == 5 ? STATX_SIZE : mode == 8 ? STATX_MTIME : 0u;
    if (::statx(AT_FDCWD, item.NativePathBytes().constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return LookFromErrno(errno);
    switch (mode) {
    case 4:
        key.text = FileTypeMng::GetFileExtension(item).toCaseFolded();
        break;
    case 5:
        key.whole = sx.stx_size;
        break;
    case 7:
        key.signedWhole = (sx.stx_mask & STATX_BTIME) ? NsOf(sx.stx_btime) : NsOf(sx.stx_mtime);
        break;
    case 8:
        key.signedWhole = NsOf(sx.stx_mtime);
        break;
    case 9:
        key.bytes = item.Parent().NativePathBytes();
        break;
    default:
        key.real = QRandomGenerator::global()->generateDouble();
        break;
    }
    return SortLook::Found;
}

// Items whose FolderItem is the recorded item whenever that exists: the one look above also
// answers TavraFile::Exists for them.
bool IsPlainSortItem(TavraFile& file) {
    if (file.ShouldResolveAlias.load()) return false;
    const std::type_info& type = typeid(file);
    return type == typeid(TavraFile) || type == typeid(TavraFolder);
}

}  // namespace

namespace ViewerSortKeys {

KeyKind KindOf(int32_t mode) {
    switch (mode) {
    case 1:
    case 4:
    case 11:
        return KeyKind::Text;
    case 9:
        return KeyKind::Bytes;
    case 5:
        return KeyKind::Unsigned;
    case 7:
    case 8:
    case 10:
        return KeyKind::Signed;
    case 1000:
        return KeyKind::Real;
    default:
        return KeyKind::None;
    }
}

std::optional<SortKey> ReadKey(TavraFile& file, int32_t mode) {
    if (KindOf(mode) == KeyKind::None) return std::nullopt;
    SortKey key;
    if (IsPlainSortItem(file)) {
        const SortLook look = KeyFromItem(file.RecordedItem(), mode, key);
        if (look == SortLook::Found) return key;
    }
    // Moved (the alias record may find it), an alias to resolve, or a kind of its own.
    if (!file.Exists()) return std::nullopt;
    key = SortKey();
    KeyFromItem(file.GetFolderItem(), mode, key);
    return key;
}

}  // namespace ViewerSortKeys
