#pragma once
// A sandbox folder for tests that change the file system through FolderItem; it puts the real
// rename back after every test.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "framework/FolderItem.h"
#include "framework/FolderItemSeam.h"

inline QString U(const char* text) { return QString::fromUtf8(text); }

class ChangeSandbox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { FolderItemSeam::SetRename({}); }

    FolderItem Root() const { return FolderItem(m_dir.path()); }
    FolderItem At(const QString& relative) const { return FolderItem(m_dir.path() + '/' + relative); }
    QByteArray PathOf(const QString& relative) const { return At(relative).NativePathBytes(); }
    void Write(const QString& relative, const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(At(relative).Parent().NativePath()));
        QFile f(At(relative).NativePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
        f.write(content);
    }
    void Folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(At(relative).NativePath())); }
    void Link(const char* target, const QString& relative) {
        ASSERT_EQ(::symlink(target, PathOf(relative).constData()), 0) << relative.toStdString();
    }
    QByteArray Read(const QString& relative) const {
        QFile f(At(relative).NativePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray LinkTarget(const QString& relative) const {
        char buffer[4096];
        const ssize_t n = ::readlink(PathOf(relative).constData(), buffer, sizeof buffer);
        return n < 0 ? QByteArray() : QByteArray(buffer, qsizetype(n));
    }
    // Names of the leftovers a copy might have dropped in a folder.
    QStringList Leftovers(const QString& relative) const {
        QStringList names;
        for (const FolderItem& child : At(relative).Children())
            if (child.Name().startsWith(QLatin1String(".tavra-"))) names << child.Name();
        return names;
    }
    // A Unix socket: an item no copy can reproduce.
    void Socket(const QString& relative) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = PathOf(relative);
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    QTemporaryDir m_dir;
};

