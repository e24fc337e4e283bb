// FolderItem's changes to the file system: rename, move, copy, delete. None of them replaces an
// existing item: renames use RENAME_NOREPLACE (or a hard link, which fails on an existing name),
// and copies are built under a temporary name and renamed into place at the end.
#include "framework/FolderItem.h"
#include "framework/FolderItemRemoval.h"
#include "framework/FolderItemSeam.h"
#include "framework/NativePathBytes.h"
#include "framework/ReadOnlyOpen.h"

#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/Hook.h"

namespace {
Hook<FolderItemSeam::RenameFn>& renameHook() {
    static Hook<FolderItemSeam::RenameFn> hook;
    return hook;
}

Hook<FolderItemSeam::RemoveFn>& removeHook() {
    static Hook<FolderItemSeam::RemoveFn> hook;
    return hook;
}
}  // namespace

FolderItemSeam::RenameFn FolderItemSeam::SetRename(RenameFn fn) { return renameHook().Set(std::move(fn)); }

int FolderItemSeam::RealRename(const QByteArray& from, const QByteArray& to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0 ? 0 : errno;
}

int FolderItemSeam::Rename(const QByteArray& from, const QByteArray& to, unsigned flags) {
    const RenameFn fn = renameHook().Get();
    return fn ? fn(from, to, flags) : RealRename(from, to, flags);
}

FolderItemSeam::RemoveFn FolderItemSeam::SetRemove(RemoveFn fn) { return removeHook().Set(std::move(fn)); }

int FolderItemSeam::RealRemove(const QByteArray& path, bool folder) {
    return (folder ? ::rmdir(path.constData()) : ::unlink(path.constData())) == 0 ? 0 : errno;
}

int FolderItemSeam::Remove(const QByteArray& path, bool folder) {
    const RemoveFn fn = removeHook().Get();
    return fn ? fn(path, folder) : RealRemove(path, folder);
}

namespace {
// A name nobody else uses in `folder`, hidden by its leading dot while the copy is built.
QByteArray temporaryPath(const QByteArray& folder) {
    const quint64 r = QRandomGenerator::global()->generate64();
    return NativePathBytes::Joined(folder, (".tavra-" + QByteArray::number(r, 36)).constData());
}

// Renames without replacing: 0 or the errno. Where the file system does not know
// RENAME_NOREPLACE, a file is hard-linked under the new name (which fails on an existing name)
// and then unlinked under the old one; a folder cannot be handled that way and fails.
int renameNoReplace(const QByteArray& from, const QByteArray& to, bool directory) {
    const int err = FolderItemSeam::Rename(from, to, RENAME_NOREPLACE);
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
    if (directory) return err;
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0) return errno;
    if (::unlink(from.constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.constData());
        return unlinkError;
    }
    return 0;
}

bool isUserAttribute(const char* name) { return std::strncmp(name, "user.", 5) == 0; }

// Copies the user.* attributes; best effort (the destination may keep none).
void copyAttributes(const QByteArray& from, const QByteArray& to) {
    ssize_t size = ::llistxattr(from.constData(), nullptr, 0);
    if (size <= 0) return;
    QByteArray names(qsizetype(size), '\0');
    size = ::llistxattr(from.constData(), names.data(), size_t(names.size()));
    if (size <= 0) return;
    for (qsizetype at = 0; at < qsizetype(size);) {
        const char* name = names.constData() + at;
        const qsizetype length = qsizetype(std::strlen(name));
        at += length + 1;
        if (!isUserAttribute(name)) continue;
        const ssize_t valueSize = ::lgetxattr(from.constData(), name, nullptr, 0);
        if (valueSize < 0) continue;
        QByteArray value(qsizetype(valueSize), '\0');
        const ssize_t got = ::lgetxattr(from.constData(), name, value.data(), size_t(value.size()));
        if (got < 0) continue;
        ::lsetxattr(to.constData(), name, value.constData(), size_t(got), 0);
        if (std::strcmp(name, "user.tavra.type") == 0) FolderItem::NoteTypeAttributeWritten();
    }
}

int copyData(int in, int out, int64_t size) {
    int64_t copied = 0;
    bool kernelCopy = true;
    while (kernelCopy) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0 && (copied > 0 || size == 0)) return 0;
        if (n < 0 && errno == EINTR) continue;
        // Not across these file systems (or a file that claims to be empty): copy by hand, from
        // the start, as nothing has been written yet.
        if (copied > 0) return n < 0 ? errno : EIO;
        kernelCopy = false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

int copyFile(const QByteArray& from, const QByteArray& to, bool& created) {
    struct stat st {};
    const int in = ReadOnlyOpen::Open(from, ReadOnlyOpen::Kinds::Regular, false, &st);
    if (in < 0) return -in;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    created = true;
    int err = copyData(in, out, int64_t(st.st_size));
    ::close(in);
    if (err == 0) {
        // Attributes first: once the copy is read-only, only root could still add them.
        copyAttributes(from, to);
        if (::fchmod(out, st.st_mode & 01777) != 0) err = errno;
    }
    if (err == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0) err = errno;
    }
    if (::close(out) != 0 && err == 0) err = errno;
    return err;
}

int copyLink(const QByteArray& from, const QByteArray& to, const struct stat& st, bool& created) {
    QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (n < 0) return errno;
        if (n < target.size()) {
            target.truncate(qsizetype(n));
            break;
        }
        if (target.size() > 65536) return ENAMETOOLONG;
        target.resize(target.size() * 2);
    }
    if (::symlink(target.constData(), to.constData()) != 0) return errno;
    created = true;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int copyItem(const QByteArray& from, const QByteArray& to, bool& created);

int copyFolder(const QByteArray& from, const QByteArray& to, const struct stat& st, bool& created) {
    int openErr = 0;
    DIR* dir = NativePathBytes::OpenFolder(from, openErr);
    if (!dir) return openErr;
    // Built private, so that a read-only source does not stop the children going in; the
    // source's mode comes at the end.
    if (::mkdir(to.constData(), 0700) != 0) {
        const int err = errno;
        ::closedir(dir);
        return err;
    }
    created = true;
    int err = 0;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        bool childCreated = false;
        err = copyItem(NativePathBytes::Joined(from, name), NativePathBytes::Joined(to, name), childCreated);
        if (err != 0) break;
        errno = 0;
    }
    if (err == 0 && errno != 0) err = errno;
    ::closedir(dir);
    if (err != 0) return err;
    copyAttributes(from, to);
    if (::chmod(to.constData(), st.st_mode & 01777) != 0) return errno;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return 0;
}

// Copies the item at `from` to the new path `to`; `created` tells whether `to` was made (and so
// must be removed again on failure). Links are copied as links, never followed.
int copyItem(const QByteArray& from, const QByteArray& to, bool& created) {
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0) return errno;
    if (S_ISREG(st.st_mode)) return copyFile(from, to, created);
    if (S_ISLNK(st.st_mode)) return copyLink(from, to, st, created);
    if (S_ISDIR(st.st_mode)) return copyFolder(from, to, st, created);
    if (S_ISFIFO(st.st_mode)) {
        if (::mkfifo(to.constData(), st.st_mode & 0777) != 0) return errno;
        created = true;
        return 0;
    }
    return EOPNOTSUPP;  // sockets and devices
}

// Puts back into `original` what a removal that failed midway took from it, out of the whole copy
// at `copy`: items missing there are copied back, and folders that stayed get their times back
// (their entries went and came again). 0 or the first errno.
int putBack(const QByteArray& copy, const QByteArray& original) {
    struct stat cs {};
    if (::lstat(copy.constData(), &cs) != 0) return errno;
    struct stat os {};
    if (::lstat(original.constData(), &os) != 0) {
        if (errno != ENOENT) return errno;
        bool created = false;
        return copyItem(copy, original, created);
    }
    if (!S_ISDIR(cs.st_mode) || !S_ISDIR(os.st_mode)) return 0;
    int err = 0;
    DIR* dir = NativePathBytes::OpenFolder(copy, err);
    if (!dir) return err;
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        err = putBack(NativePathBytes::Joined(copy, name.constData()),
                      NativePathBytes::Joined(original, name.constData()));
        if (err != 0) return err;
    }
    const timespec times[2] = {cs.st_atim, cs.st_mtim};
    ::utimensat(AT_FDCWD, original.constData(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

bool isInside(const QByteArray& path, const QByteArray& folder) {
    return folder == "/" || path.startsWith(folder + '/');
}
}  // namespace

// Where a move or copy of this item into `destination` lands: inside it when it is a folder
// (a link to a folder counts), else the path itself.
static FolderItem landingOf(const FolderItem& item, const FolderItem& destination) {
    if (destination.IsNull()) return FolderItem();
    struct stat st {};
    if (::stat(destination.NativePathBytes().constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return destination.ChildBytes(item.NameBytes());
    return destination;
}

QByteArray FolderItem::NameBytes() const {
    if (IsNull() || m_path == "/") return m_path;
    return m_path.mid(m_path.lastIndexOf('/') + 1);
}

bool FolderItem::IsValidNameBytes(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

FolderItem FolderItem::ChildBytes(const QByteArray& name) const {
    if (IsNull() || !IsValidNameBytes(name)) return FolderItem();
    return FolderItem((m_path == "/" ? QByteArray() : m_path) + '/' + name, CleanTag{});
}

bool FolderItem::Rename(const QString& newName) {
    if (!IsValidName(newName)) {
        m_lastError = EINVAL;
        return false;
    }
    return RenameBytes(QFile::encodeName(newName));
}

bool FolderItem::RenameBytes(const QByteArray& newName) {
    if (IsNull() || !IsValidNameBytes(newName)) {
        m_lastError = EINVAL;
        return false;
    }
    const auto s = Info();
    if (!s) {
        m_lastError = errno ? errno : ENOENT;
        return false;
    }
    if (newName == NameBytes()) {
        m_lastError = 0;
        return true;
    }
    const FolderItem target = Parent().ChildBytes(newName);
    int err = renameNoReplace(m_path, target.m_path, s->directory);
    if (err == EEXIST && QFile::decodeName(newName).compare(Name(), Qt::CaseInsensitive) == 0) {
        // On a file system that ignores case the new name finds this very item: go through a
        // temporary name. Two hard links that differ by case are told apart by the second step,
        // which then fails and is undone.
        const auto t = target.Info();
        if (t && t->device == s->device && t->inode == s->inode) {
            const QByteArray temporary = temporaryPath(NativePathBytes::FolderOf(m_path));
            err = renameNoReplace(m_path, temporary, s->directory);
            if (err == 0) {
                err = renameNoReplace(temporary, target.m_path, s->directory);
                if (err != 0) renameNoReplace(temporary, m_path, s->directory);
            }
        }
    }
    return settle(err, target);
}

bool FolderItem::MoveFileTo(const FolderItem& destination) {
    const auto s = Info();
    if (!s) {
        m_lastError = IsNull() ? EINVAL : (errno ? errno : ENOENT);
        return false;
    }
    const FolderItem target = landingOf(*this, destination);
    if (target.IsNull() || (s->directory && isInside(target.m_path, m_path))) {
        m_lastError = EINVAL;
        return false;
    }
    if (target == *this) {
        m_lastError = 0;
        return true;
    }
    int err = renameNoReplace(m_path, target.m_path, s->directory);
    if (err == EXDEV) {
        // Nothing is copied of a source that could not go afterwards (a mount inside it, a folder
        // that may not be emptied, an immutable file).
        err = FolderItemRemoval::CheckRemovable(m_path);
        if (err != 0) {
            m_lastError = err;
            return false;
        }
        if (!copyTo(target)) return false;
        // The copy is whole before anything of the source goes. Should the source still not go
        // (the tree changed since the check), what went is put back from the copy and the copy
        // removed; only where that fails too does the copy stay, so that nothing is lost.
        err = FolderItemRemoval::RemoveTree(m_path, false);
        if (err != 0) {
            if (putBack(target.m_path, m_path) == 0) FolderItemRemoval::RemoveTree(target.m_path, true);
            m_lastError = err;
            return false;
        }
    }
    return settle(err, target);
}

bool FolderItem::settle(int err, const FolderItem& target) {
    if (err != 0) {
        m_lastError = err;
        return false;
    }
    m_path = target.m_path;
    m_listing.reset();
    m_lastError = 0;
    return true;
}

bool FolderItem::CopyFileTo(const FolderItem& destination) const {
    return copyTo(landingOf(*this, destination));
}

bool FolderItem::copyTo(const FolderItem& target) const {
    const auto s = Info();
    if (!s) {
        m_lastError = IsNull() ? EINVAL : (errno ? errno : ENOENT);
        return false;
    }
    if (target.IsNull() || target == *this || (s->directory && isInside(target.m_path, m_path))) {
        m_lastError = target == *this ? EEXIST : EINVAL;
        return false;
    }
    if (target.Exists()) {
        m_lastError = EEXIST;
        return false;
    }
    const QByteArray folder = NativePathBytes::FolderOf(target.m_path);
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
        const QByteArray temporary = temporaryPath(folder);
        bool created = false;
        err = copyItem(m_path, temporary, created);
        if (err == 0) {
            err = renameNoReplace(temporary, target.m_path, s->directory);
            if (err != 0) FolderItemRemoval::RemoveTree(temporary, true);
            // A target that appeared meanwhile is this copy's failure, not a reason to retry.
            if (err == EEXIST) break;
        } else if (created) {
            FolderItemRemoval::RemoveTree(temporary, true);
        }
    }
    m_lastError = err;
    return err == 0;
}

bool FolderItem::Delete() {
    const auto s = Info();
    if (!s) {
        m_lastError = IsNull() ? EINVAL : (errno ? errno : ENOENT);
        return false;
    }
    const int result = s->directory ? ::rmdir(m_path.constData()) : ::unlink(m_path.constData());
    m_lastError = result == 0 ? 0 : errno;
    if (result == 0) m_listing.reset();
    return result == 0;
}

bool FolderItem::SetModificationNs(int64_t ns) {
    if (IsNull()) {
        m_lastError = EINVAL;
        return false;
    }
    int64_t seconds = ns / 1'000'000'000;
    int64_t rest = ns % 1'000'000'000;
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(rest)}};
    if (::utimensat(AT_FDCWD, m_path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        m_lastError = errno;
        return false;
    }
    m_lastError = 0;
    return true;
}
