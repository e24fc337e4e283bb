/*
 * Judges the kind by the opened descriptor's status, not by a second look at the path, so the item
 * checked is the item read.
 */
#include "framework/ReadOnlyOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ReadOnlyOpen {

int Open(const QByteArray& path, Kinds kinds, bool follow, struct stat* st) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return -errno;
    struct stat own {};
    // A caller's `st` is filled even when the kind is then refused with -EINVAL.
    struct stat& s = st ? *st : own;
    if (::fstat(fd, &s) != 0) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        return -err;
    }
    const bool taken = kinds == Kinds::Regular ? S_ISREG(s.st_mode)
                                               : !S_ISDIR(s.st_mode) && !S_ISFIFO(s.st_mode) && !S_ISSOCK(s.st_mode);
    if (!taken) {
        ::close(fd);
        return -EINVAL;
    }
    // Reads go on as for any file.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace ReadOnlyOpen
