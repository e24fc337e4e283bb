#include "foundation/AtomicSave.h"

#include <QRandomGenerator>
#include <QList>
#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/NativePathBytes.h"

namespace AtomicSave {
namespace {

const QString kAtomicSaveSender = QStringLiteral("AtomicSave");
// The temporary file's name: prefix, random part, ".", the file's name (cut to fit), suffix.
constexpr char kTemporaryPrefix[] = ".tavra-save-";
constexpr char kTemporarySuffix[] = ".tavra-tmp";
constexpr qsizetype kPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr qsizetype kSuffixLength = sizeof kTemporarySuffix - 1;
constexpr qsizetype kRandomLength = 6;
constexpr qsizetype kNameMaxBytes = 255;
// Room for the file's name inside a temporary file's name.
constexpr qsizetype kNameRoom = kNameMaxBytes - kPrefixLength - kRandomLength - 1 - kSuffixLength;
// The system log's notice level.
constexpr int32_t kNoticeLevel = 1005;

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

bool IsRandomChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

QByteArray RandomPart() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray part(kRandomLength, 'x');
    for (char& c : part) c = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
    return part;
}

QByteArray NameOfPath(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// The part of a temporary file's name that stands for the file: its name, cut to fit.
QByteArray NamePart(const QByteArray& name) { return name.left(kNameRoom); }

QByteArray TemporaryName(const QByteArray& name, const QByteArray& random) {
    return QByteArray(kTemporaryPrefix) + random + '.' + NamePart(name) + kTemporarySuffix;
}

int LockExclusive(int fd, int how) {
    int rc;
    do {
        rc = ::flock(fd, how);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Makes a temporary file for a save of `path` in its folder and locks it: never an existing item,
// never through a link. A clean-up that took the new file between its making and the lock has
// unlinked it: another name is tried then.
int CreateTemporary(const QByteArray& path, QByteArray& temporary) {
    const QByteArray folder = NativePathBytes::FolderOf(path);
    const QByteArray name = NameOfPath(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = NativePathBytes::Joined(folder, TemporaryName(name, RandomPart()).constData());
        // 0644: the kernel takes the umask off, as it does for any new file of the user's.
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fd;
        }
        struct stat st {};
        if (LockExclusive(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            const int error = errno;
            ::unlink(temporary.constData());
            ::close(fd);
            errno = error;
            return -1;
        }
        if (st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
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

int WriteAll(int fd, const char* data, qsizetype size) {
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        written += n;
    }
    return 0;
}

namespace {

Result WriteFileNow(const QByteArray& path, const Writer& write, Existing existing);

Writer BytesWriter(const QByteArray& bytes) {
    return [&bytes](int fd) { return WriteAll(fd, bytes.constData(), bytes.size()); };
}

// The save thread and its queue. A thread of its own, not a pool job: the saves run one after
// another in the order asked for, and a pool job per save could not keep that order. It starts
// with the first save queued and ends at the program's end (EndBackgroundSaves, which joins it);
// a save cut off by a killed process leaves at most a temporary file, which the next start
// sweeps away.
struct BackgroundSaves {
    struct Job {
        QByteArray path;
        QByteArray bytes;
        Existing existing;
        std::function<void(const Result&)> done;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool running = false;  // a job taken from the queue is being saved
    bool started = false;
    bool ending = false;  // the thread ends once the queue is empty
    std::thread worker;

    void Loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return ending || !jobs.empty(); });
            if (jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            running = true;
            lock.unlock();
            const Result result = WriteFileNow(job.path, BytesWriter(job.bytes), job.existing);
            if (job.done) job.done(result);
            lock.lock();
            running = false;
            changed.notify_all();
        }
    }
};

BackgroundSaves& Saves() {
    // Never destroyed: a program that never calls EndBackgroundSaves (a test) may end with its
    // thread still waiting on it.
    static auto* saves = new BackgroundSaves();
    return *saves;
}

}  // namespace

void WriteFileInBackground(const QByteArray& path, const QByteArray& bytes, Existing existing,
                           std::function<void(const Result&)> done) {
    BackgroundSaves& saves = Saves();
    std::lock_guard lock(saves.mutex);
    saves.jobs.push_back({path, bytes, existing, std::move(done)});
    if (!saves.started) {
        saves.started = true;
        saves.ending = false;
        saves.worker = std::thread([&saves] { saves.Loop(); });
    }
    saves.changed.notify_all();
}

void WaitForBackgroundSaves() {
    BackgroundSaves& saves = Saves();
    std::unique_lock lock(saves.mutex);
    if (!saves.started || std::this_thread::get_id() == saves.worker.get_id()) return;
    saves.changed.wait(lock, [&saves] { return saves.jobs.empty() && !saves.running; });
}

void EndBackgroundSaves() {
    BackgroundSaves& saves = Saves();
    std::thread worker;
    {
        std::unique_lock lock(saves.mutex);
        if (!saves.started || std::this_thread::get_id() == saves.worker.get_id()) return;
        saves.changed.wait(lock, [&saves] { return saves.jobs.empty() && !saves.running; });
        saves.ending = true;
        saves.started = false;  // a save asked for later starts the thread again
        worker = std::move(saves.worker);
    }
    saves.changed.notify_all();
    worker.join();
}

Result WriteFile(const QByteArray& path, const QByteArray& bytes, Existing existing) {
    return WriteFileWith(path, BytesWriter(bytes), existing);
}

Result WriteFileWith(const QByteArray& path, const Writer& write, Existing existing) {
    WaitForBackgroundSaves();
    return WriteFileNow(path, write, existing);
}

namespace {

Result WriteFileNow(const QByteArray& path, const Writer& write, Existing existing) {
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
    // The descriptor, and with it the lock that keeps clean-ups away, is held until the
    // temporary file has its final name (or is gone).
    auto abandon = [&](int error, const QString& what) {
        ::unlink(temporary.constData());
        ::close(fd);
        return Fail(path, error, what + QStringLiteral("（") + Reason(error) + QStringLiteral("）"));
    };
    if (target.exists && ::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno, QStringLiteral("アクセス権を設定できません"));
    int written = 0;
    try {
        written = write(fd);
    } catch (...) {
        ::unlink(temporary.constData());
        ::close(fd);
        throw;
    }
    if (written) return abandon(written, QStringLiteral("書き込めません"));
    if (::fsync(fd) != 0) return abandon(errno, QStringLiteral("ディスクに書き出せません"));

    if (existing == Existing::Keep) {
        if (const int error = RenameNoReplace(temporary, target.path)) {
            ::unlink(temporary.constData());
            ::close(fd);
            return Fail(path, error, QStringLiteral("同じ名前の項目があります"), error != EEXIST);
        }
    } else if (::rename(temporary.constData(), target.path.constData()) != 0) {
        return abandon(errno, QStringLiteral("置き換えられません"));
    }
    // The data is on the disk (fsync above): a failing close loses nothing.
    ::close(fd);
    SyncFolder(NativePathBytes::FolderOf(target.path));
    return Result();
}

}  // namespace

bool IsTemporaryName(const QByteArray& entry) {
    if (entry.size() < kPrefixLength + kRandomLength + 2 + kSuffixLength) return false;
    if (!entry.startsWith(kTemporaryPrefix) || !entry.endsWith(kTemporarySuffix)) return false;
    for (qsizetype i = kPrefixLength; i < kPrefixLength + kRandomLength; ++i)
        if (!IsRandomChar(entry[i])) return false;
    return entry[kPrefixLength + kRandomLength] == '.';
}

bool IsLeftoverName(const QByteArray& entry, const QByteArray& name) {
    if (name.isEmpty() || !IsTemporaryName(entry)) return false;
    const qsizetype start = kPrefixLength + kRandomLength + 1;
    return entry.mid(start, entry.size() - start - kSuffixLength) == NamePart(name);
}

namespace {

// Removes the temporary files in the folder whose names `wanted` accepts: regular files of this
// user (never a link, nothing through one) that no save holds locked. Logs each one.
int RemoveTemporaries(const QByteArray& folder, const std::function<bool(const QByteArray&)>& wanted) {
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(dirFd));
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (wanted(name)) names.append(name);
    }
    const uid_t user = ::geteuid();
    int removed = 0;
    for (const QByteArray& name : std::as_const(names)) {
        struct stat before {};
        if (::fstatat(dirFd, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(before.st_mode) || before.st_uid != user) continue;
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // The entry is still the file looked at, and no save under way holds it.
        const bool take = ::fstat(fd, &opened) == 0 && opened.st_dev == before.st_dev && opened.st_ino == before.st_ino &&
                          LockExclusive(fd, LOCK_EX | LOCK_NB) == 0;
        struct stat now {};
        if (take && ::fstatat(dirFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == before.st_dev &&
            now.st_ino == before.st_ino && ::unlinkat(dirFd, name.constData(), 0) == 0) {
            ++removed;
            const QString what = QStringLiteral("中断された保存の一時ファイルを削除しました：") +
                                 QString::fromLocal8Bit(NativePathBytes::Joined(folder, name.constData())) +
                                 QStringLiteral("（") + QString::number(qint64(before.st_size)) + QStringLiteral(" バイト）");
            LogMng::AddToLog(kAtomicSaveSender, what);
            ErrMng::Syslog(kNoticeLevel, what);
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace

int RemoveLeftovers(const QByteArray& folder, const QByteArray& name) {
    if (name.isEmpty()) return 0;
    return RemoveTemporaries(folder, [&name](const QByteArray& entry) { return IsLeftoverName(entry, name); });
}

int RemoveLeftoversOf(const QByteArray& path) {
    const Target target = Resolve(path);
    if (target.error) return 0;
    return RemoveLeftovers(NativePathBytes::FolderOf(target.path), NameOfPath(target.path));
}

int RemoveLeftoversOnce(const QByteArray& path) {
    static std::mutex mutex;
    static QSet<QByteArray> done;
    {
        std::lock_guard lock(mutex);
        if (done.contains(path)) return 0;
        done.insert(path);
    }
    return RemoveLeftoversOf(path);
}

int SweepFolder(const QByteArray& folder) { return RemoveTemporaries(folder, IsTemporaryName); }

}  // namespace AtomicSave
