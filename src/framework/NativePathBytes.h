#pragma once
// Path arithmetic and folder opening on native path bytes, shared by FolderItem's changes, its
// tree removal, the mount guard and the atomic saves, which walk folders by name and must not
// lose bytes to a QString round trip. Threads: any.
#include <QByteArray>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace NativePathBytes {

// `name` inside `folder`; the root folder gives "/name", not "//name".
inline QByteArray Joined(const QByteArray& folder, const char* name) {
    return (folder == "/" ? QByteArray() : folder) + '/' + QByteArray(name);
}

// The folder holding `path`; "/" for an item at the root or a path without a slash.
inline QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The folder itself, never a link to one; null with the errno in `err` when it cannot be read.
inline DIR* OpenFolder(const QByteArray& path, int& err) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return nullptr;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        err = errno;
        ::close(fd);
    }
    return dir;
}

}  // namespace NativePathBytes
