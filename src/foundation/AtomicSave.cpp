#include "foundation/AtomicSave.h"

#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ErrMng.h"
#include "framework/NativePathBytes.h"

namespace AtomicSave {
namespace {

const QString kAtomicSaveSender = QStringLiteral("AtomicSave");
constexpr int kSuffixLength = 6;

QString Reason(int error) { return qt_error_string(error); }

QString NameOf(const QByteArray& path) { return QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1)); }

Result Fail(const QByteArray& path, int error, const QString& what, bool log = true) {
    Result result;
    result.error = error ? error : EIO;
    result.message = what;
    if (log)
        ErrMng::LogError(kAtomicSaveSender, NameOf(path) + QStringLiteral("を保存できません：") + what + QStringLiteral("@") +
                                      QString::fromLocal8Bit(path));
    return result;
}

bool IsSuffixChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

QByteArray RandomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(kSuffixLength, 'x');
    for (char& c : suffix) c = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
    return suffix;
}

// Makes "<path>.XXXXXX" for writing: never an existing item, never through a link.
int CreateTemporary(const QByteArray& path, QByteArray& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + '.' + RandomSuffix();
        // 0644: the kernel takes the umask off, as it does for any new file of the user's.
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes everything or answers the errno of the failure; a write that makes no progress counts
// as a full disk.
int WriteAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        written += n;
    }
    return 0;
}

// The rename is durable only once the folder's entry is on the disk. The new contents are in
// place whatever this answers, so a failure is only logged.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        ErrMng::LogError(kAtomicSaveSender, QStringLiteral("フォルダを書き出せません：") + Reason(errno) + QStringLiteral("@") +
                                      QString::fromLocal8Bit(folder));
    ::close(fd);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from.constData(), to.constData()) != 0) return errno;
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

Target Resolve(const QByteArray& path) {
    Target target;
    target.path = path;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT) return target;  // a new file
        target.error = errno;
        target.refusal = Reason(errno);
        return target;
    }
    if (S_ISLNK(st.st_mode)) {
        target.link = true;
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
        if (!real || ::stat(real.get(), &st) != 0) {
            target.error = errno ? errno : ENOENT;
            target.refusal = target.error == ENOENT ? QStringLiteral("リンク先の項目が見つかりません")
                                                    : QStringLiteral("リンク先をたどれません（") + Reason(target.error) +
                                                          QStringLiteral("）");
            return target;
        }
        target.path = QByteArray(real.get());
    }
    if (!S_ISREG(st.st_mode)) {
        target.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        target.refusal = target.link ? QStringLiteral("リンク先が通常のファイルではありません")
                                     : QStringLiteral("通常のファイルではありません");
        return target;
    }
    target.exists = true;
    return target;
}

Result WriteFile(const QByteArray& path, const QByteArray& bytes, Existing existing) {
    Target target;
    struct stat old {};
    if (existing == Existing::Keep) {
        target.path = path;
        if (::lstat(path.constData(), &old) == 0)
            return Fail(path, EEXIST, QStringLiteral("同じ名前の項目があります"), false);
    } else {
        target = Resolve(path);
        if (target.error) return Fail(path, target.error, target.refusal);
        if (target.exists && ::stat(target.path.constData(), &old) != 0)
            return Fail(path, errno, QStringLiteral("ファイルを調べられません（") + Reason(errno) + QStringLiteral("）"));
    }

    QByteArray temporary;
    const int fd = CreateTemporary(target.path, temporary);
    if (fd < 0)
        return Fail(path, errno, QStringLiteral("一時ファイルを作れません（") + Reason(errno) + QStringLiteral("）"));
    auto abandon = [&](int error, const QString& what) {
        ::unlink(temporary.constData());
        return Fail(path, error, what + QStringLiteral("（") + Reason(error) + QStringLiteral("）"));
    };
    if (target.exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        return abandon(error, QStringLiteral("アクセス権を設定できません"));
    }
    if (const int error = WriteAll(fd, bytes)) {
        ::close(fd);
        return abandon(error, QStringLiteral("書き込めません"));
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return abandon(error, QStringLiteral("ディスクに書き出せません"));
    }
    if (::close(fd) != 0 && errno != EINTR) return abandon(errno, QStringLiteral("書き込めません"));

    if (existing == Existing::Keep) {
        if (const int error = RenameNoReplace(temporary, target.path)) {
            ::unlink(temporary.constData());
            return Fail(path, error, QStringLiteral("同じ名前の項目があります"), error != EEXIST);
        }
    } else if (::rename(temporary.constData(), target.path.constData()) != 0) {
        return abandon(errno, QStringLiteral("置き換えられません"));
    }
    SyncFolder(NativePathBytes::FolderOf(target.path));
    return Result();
}

bool IsLeftoverName(const QByteArray& entry, const QByteArray& name) {
    if (name.isEmpty() || entry.size() != name.size() + 1 + kSuffixLength) return false;
    if (!entry.startsWith(name) || entry[name.size()] != '.') return false;
    for (qsizetype i = name.size() + 1; i < entry.size(); ++i)
        if (!IsSuffixChar(entry[i])) return false;
    return true;
}

int RemoveLeftovers(const QByteArray& folder, const QByteArray& name) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.constData()));
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir.get());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray entryName(entry->d_name);
        if (!IsLeftoverName(entryName, name)) continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    return removed;
}

int RemoveLeftoversOf(const QByteArray& path) {
    int removed = RemoveLeftovers(NativePathBytes::FolderOf(path), path.mid(path.lastIndexOf('/') + 1));
    const Target target = Resolve(path);
    if (target.link && target.exists)
        removed += RemoveLeftovers(NativePathBytes::FolderOf(target.path), target.path.mid(target.path.lastIndexOf('/') + 1));
    return removed;
}

int SweepFolder(const QByteArray& folder) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.constData()));
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir.get());
    QSet<QByteArray> names;
    while (const dirent* entry = ::readdir(dir.get())) names.insert(QByteArray(entry->d_name));
    auto isKindOf = [&](const QByteArray& name, bool store) {
        struct stat st {};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        return S_ISREG(st.st_mode) || (store && S_ISLNK(st.st_mode));
    };
    int removed = 0;
    for (const QByteArray& entry : std::as_const(names)) {
        const QByteArray store = entry.left(entry.size() - 1 - kSuffixLength);
        if (entry.size() <= 1 + kSuffixLength || !names.contains(store) || !IsLeftoverName(entry, store)) continue;
        if (!isKindOf(store, true) || !isKindOf(entry, false)) continue;
        if (::unlinkat(dirFd, entry.constData(), 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace AtomicSave
