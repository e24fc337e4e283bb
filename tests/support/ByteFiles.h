#pragma once
// Files made and read by the bytes of their paths, for names that are no valid UTF-8 (QFile and
// QDir go through text and would turn each bad byte into U+FFFD).
#include <QByteArray>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ByteFiles {

inline bool Write(const QByteArray& path, const QByteArray& data) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path.toStdString();
    if (fd < 0) return false;
    const bool whole = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    EXPECT_TRUE(whole) << path.toStdString();
    ::close(fd);
    return whole;
}

// The first 4 KiB of the file, or "<none>" when it cannot be opened.
inline QByteArray Read(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<none>";
    QByteArray data(4096, '\0');
    const ssize_t n = ::read(fd, data.data(), size_t(data.size()));
    ::close(fd);
    return data.left(n < 0 ? 0 : qsizetype(n));
}

// Each folder of `relative` below `base`, made when missing.
inline void MakeFolders(const QByteArray& base, const QByteArray& relative) {
    QByteArray path = base;
    for (const QByteArray& part : relative.split('/')) {
        path += '/' + part;
        EXPECT_TRUE(::mkdir(path.constData(), 0755) == 0 || errno == EEXIST) << path.toStdString();
    }
}

}  // namespace ByteFiles
