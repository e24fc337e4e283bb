/*
 * Looks for a mount boundary inside a folder tree. FindMount takes the place of the top folder
 * once, and findBelow measures the items below against that same place through Crosses, going down
 * folder by folder. The first item that crosses ends the walk, and the first errno met on the way
 * is the one reported.
 */
#include "framework/MountGuard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "framework/NativePathBytes.h"

std::optional<MountGuard::Place> MountGuard::PlaceAt(int dirFd, const char* path) {
    struct statx sx {};
    if (::statx(dirFd, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_MNT_ID, &sx) == 0) {
        Place p;
        // Major number in the high half, minor in the low: 8 and 1 give 0x800000001. The fallback
        // below stores st_dev as it is, so only places from the same branch compare.
        p.device = (uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
        p.hasMountId = (sx.stx_mask & STATX_MNT_ID) != 0;
        p.mountId = p.hasMountId ? sx.stx_mnt_id : 0;
        // A clear root bit says something only where the attributes mask marks it as supported.
        p.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        p.directory = S_ISDIR(sx.stx_mode);
        p.mode = sx.stx_mode;
        p.uid = sx.stx_uid;
        return p;
    }
    if (errno != ENOSYS) return std::nullopt;
    struct stat st {};
    if (::fstatat(dirFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    // Mount id and root mark stay unset here, so Crosses goes by device alone.
    Place p;
    p.device = uint64_t(st.st_dev);
    p.directory = S_ISDIR(st.st_mode);
    p.mode = st.st_mode;
    p.uid = st.st_uid;
    return p;
}

bool MountGuard::Crosses(const Place& top, const Place& inner) {
    if (inner.device != top.device || inner.mountRoot) return true;
    return top.hasMountId && inner.hasMountId && inner.mountId != top.mountId;
}

namespace {
// The subfolders to walk are collected and the folder closed before going down, so a deep tree
// holds one descriptor at a time.
QByteArray findBelow(const QByteArray& folder, const MountGuard::Place& top, int* error) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error && *error == 0) *error = errno;
        return QByteArray();
    }
    // From here the stream owns fd and closedir closes it; meanwhile fd still serves PlaceAt for
    // the names read.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        if (error && *error == 0) *error = errno;
        ::close(fd);
        return QByteArray();
    }
    std::vector<QByteArray> folders;
    QByteArray found;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        const auto place = MountGuard::PlaceAt(fd, name);
        if (!place) continue;  // gone meanwhile
        if (MountGuard::Crosses(top, *place)) {
            found = NativePathBytes::Joined(folder, name);
            break;
        }
        if (place->directory) folders.emplace_back(name);
    }
    ::closedir(dir);
    if (!found.isEmpty()) return found;
    for (const QByteArray& name : folders) {
        found = findBelow(NativePathBytes::Joined(folder, name.constData()), top, error);
        if (!found.isEmpty()) return found;
    }
    return QByteArray();
}
}  // namespace

QByteArray MountGuard::FindMount(const QByteArray& folder, int* error) {
    if (error) *error = 0;
    const auto top = PlaceAt(AT_FDCWD, folder.constData());
    if (!top) {
        if (error) *error = errno;
        return QByteArray();
    }
    // Asked before the folder test, since a single file can also be the root of a bind mount.
    if (top->mountRoot) return folder;
    if (!top->directory) return QByteArray();
    return findBelow(folder, *top, error);
}
