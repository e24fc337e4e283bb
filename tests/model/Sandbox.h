#pragma once
// A temporary folder for the model tests: files and folders with chosen names, contents and
// modification times, removed with everything in it when the sandbox goes. Paths given to the
// helpers are relative to the sandbox ("a/b.jpg"); missing parent folders are made on the way.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/FolderItem.h"

class Sandbox {
public:
    Sandbox() : m_dir(QDir::tempPath() + QStringLiteral("/tavra-model-XXXXXX")) {
        EXPECT_TRUE(m_dir.isValid()) << "no temporary folder";
    }

    FolderItem Root() const { return FolderItem(m_dir.path()); }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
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

    // Sets the modification time of the item itself (a link is not followed).
    void SetModifiedNs(const QString& relative, int64_t ns) const {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = ns / 1'000'000'000;
        times[1].tv_nsec = ns % 1'000'000'000;
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path(relative)).constData(), times,
                              AT_SYMLINK_NOFOLLOW), 0);
    }

    bool Remove(const QString& relative) const { return QFile::remove(Path(relative)); }
    bool Rename(const QString& from, const QString& to) const {
        QDir().mkpath(QFileInfo(Path(to)).absolutePath());
        return QFile::rename(Path(from), Path(to));
    }

private:
    QTemporaryDir m_dir;
};
