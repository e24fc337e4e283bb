#pragma once
// A temporary folder for tests that touch the file system: files, folders, links and sockets with
// chosen names, contents and modification times, removed with everything in it when the sandbox
// goes. Paths given to the helpers are relative to the sandbox ("a/b.jpg"); missing parent folders
// are made on the way. A test fixture may derive from it beside ::testing::Test.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "framework/FolderItem.h"

class Sandbox {
public:
    Sandbox() : m_dir(QDir::tempPath() + QStringLiteral("/tavra-test-XXXXXX")) {
        EXPECT_TRUE(m_dir.isValid()) << "no temporary folder";
    }

    FolderItem Root() const { return FolderItem(m_dir.path()); }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QByteArray PathBytes(const QString& relative) const { return QFile::encodeName(Path(relative)); }
    FolderItem Item(const QString& relative) const { return FolderItem(Path(relative)); }

    // A file with the contents; with modifiedNs > 0 it gets that modification time.
    FolderItem MakeFile(const QString& relative, const QByteArray& contents = QByteArray(),
                        int64_t modifiedNs = 0) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(contents);
        f.close();
        if (modifiedNs > 0) SetModifiedNs(relative, modifiedNs);
        return FolderItem(path);
    }

    FolderItem MakeFolder(const QString& relative) const {
        const QString path = Path(relative);
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return FolderItem(path);
    }

    // A symbolic link at `relative` whose contents are `target` (as given: absolute or not).
    FolderItem MakeLink(const QString& relative, const QString& target) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
            << path.toStdString();
        return FolderItem(path);
    }

    // A Unix socket: an item no copy can reproduce.
    void MakeSocket(const QString& relative) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = PathBytes(relative);
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    // Sets the modification time of the item itself (a link is not followed).
    void SetModifiedNs(const QString& relative, int64_t ns) const {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = ns / 1'000'000'000;
        times[1].tv_nsec = ns % 1'000'000'000;
        EXPECT_EQ(::utimensat(AT_FDCWD, PathBytes(relative).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    QByteArray Read(const QString& relative) const {
        QFile f(Path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray LinkTarget(const QString& relative) const {
        char buffer[4096];
        const ssize_t n = ::readlink(PathBytes(relative).constData(), buffer, sizeof buffer);
        return n < 0 ? QByteArray() : QByteArray(buffer, qsizetype(n));
    }
    // Names of the leftovers a copy might have dropped in a folder.
    QStringList Leftovers(const QString& relative) const {
        QStringList names;
        for (const FolderItem& child : Item(relative).Children())
            if (child.Name().startsWith(QLatin1String(".tavra-"))) names << child.Name();
        return names;
    }

    bool Remove(const QString& relative) const { return QFile::remove(Path(relative)); }
    bool Rename(const QString& from, const QString& to) const {
        QDir().mkpath(QFileInfo(Path(to)).absolutePath());
        return QFile::rename(Path(from), Path(to));
    }

private:
    QTemporaryDir m_dir;
};
