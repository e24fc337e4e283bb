#include "framework/FolderItemRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "framework/FolderItemSeam.h"
#include "framework/MountGuard.h"
#include "framework/NativePathBytes.h"

namespace {
bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The names in a folder, "." and ".." left out; false with the errno when it cannot be read.
bool namesIn(const QByteArray& folder, std::vector<QByteArray>& names, int& err) {
    DIR* dir = NativePathBytes::OpenFolder(folder, err);
    if (!dir) return false;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isDotOrDotDot(entry->d_name)) names.emplace_back(entry->d_name);
        errno = 0;
    }
    err = errno;
    ::closedir(dir);
    return err == 0;
}

int removeBelow(const QByteArray& path, bool own, const MountGuard::Place& top) {
    const auto place = MountGuard::PlaceAt(AT_FDCWD, path.constData());
    if (!place) return errno == ENOENT ? 0 : errno;
    if (MountGuard::Crosses(top, *place)) return EBUSY;
    if (!place->directory) return FolderItemSeam::Remove(path, false);
    if (own) ::chmod(path.constData(), 0700);
    std::vector<QByteArray> names;
    int err = 0;
    if (!namesIn(path, names, err)) return err;
    int first = 0;
    for (const QByteArray& name : names) {
        err = removeBelow(NativePathBytes::Joined(path, name.constData()), own, top);
        if (err == 0) continue;
        if (first == 0) first = err;
        // Someone else's tree stops at its first failure, so that little has to be put back.
        if (!own) return first;
    }
    if (first != 0) return first;
    return FolderItemSeam::Remove(path, true);
}

// EPERM when the item (a file or folder, by its descriptor) is immutable or append-only: then not
// even root may delete it (or, for a folder, what is in it).
int flagsAllowRemoval(int dirFd, const char* name, bool folder) {
    const int fd = ::openat(dirFd, name,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return 0;  // nothing to tell by; the deletion itself will say
    int flags = 0;
    const bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
    ::close(fd);
    return locked ? EPERM : 0;
}

// Whether the folder (its place) lets this process delete an entry of the owner `entryUid`.
int folderLetsGo(const QByteArray& folder, const MountGuard::Place& place, uint32_t entryUid) {
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
    const uid_t me = ::geteuid();
    if ((place.mode & S_ISVTX) && me != 0 && me != entryUid && me != place.uid) return EPERM;
    return flagsAllowRemoval(AT_FDCWD, folder.constData(), true);
}

int checkBelow(const QByteArray& path, const MountGuard::Place& self, const MountGuard::Place& top) {
    if (MountGuard::Crosses(top, self)) return EBUSY;
    if (!self.directory) {
        return S_ISREG(self.mode) ? flagsAllowRemoval(AT_FDCWD, path.constData(), false) : 0;
    }
    if (::faccessat(AT_FDCWD, path.constData(), R_OK, AT_EACCESS) != 0) return errno;
    std::vector<QByteArray> names;
    int err = 0;
    if (!namesIn(path, names, err)) return err;
    bool lets = false;
    for (const QByteArray& name : names) {
        const QByteArray child = NativePathBytes::Joined(path, name.constData());
        const auto place = MountGuard::PlaceAt(AT_FDCWD, child.constData());
        if (!place) continue;  // gone meanwhile
        if (!lets) {
            if ((err = folderLetsGo(path, self, place->uid)) != 0) return err;
            // The sticky rule is the only one that depends on the entry.
            lets = !(self.mode & S_ISVTX);
        }
        if ((err = checkBelow(child, *place, top)) != 0) return err;
    }
    return 0;
}
}  // namespace

int FolderItemRemoval::RemoveTree(const QByteArray& path, bool own) {
    const auto top = MountGuard::PlaceAt(AT_FDCWD, path.constData());
    if (!top) return errno == ENOENT ? 0 : errno;
    if (top->mountRoot) return EBUSY;
    return removeBelow(path, own, *top);
}

int FolderItemRemoval::CheckRemovable(const QByteArray& path) {
    const auto top = MountGuard::PlaceAt(AT_FDCWD, path.constData());
    if (!top) return errno;
    if (top->mountRoot) return EBUSY;
    const QByteArray parent = NativePathBytes::FolderOf(path);
    const auto parentPlace = MountGuard::PlaceAt(AT_FDCWD, parent.constData());
    if (!parentPlace) return errno;
    if (const int err = folderLetsGo(parent, *parentPlace, top->uid)) return err;
    return checkBelow(path, *top, *top);
}
