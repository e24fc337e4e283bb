#pragma once
// The floor a listing with one stat per entry cannot beat: readdir, fstatat, nothing else. The
// listing benchmarks measure against it in the same run.
#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>

inline size_t BareListing(const QByteArray& path) {
    DIR* dir = ::opendir(path.constData());
    if (!dir) return 0;
    const int fd = ::dirfd(dir);
    size_t seen = 0;
    struct stat st {};
    while (const dirent* d = ::readdir(dir)) {
        if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) seen += 1 + size_t(st.st_size);
    }
    ::closedir(dir);
    return seen;
}
