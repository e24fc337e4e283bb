#include "model/AliasMng.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <exception>
#include <optional>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "model/AliasRecord.h"

namespace {
const QString kAliasMngSender = QStringLiteral("AliasMng");

// Bounds of the search for a moved item: folders below a search root, and directory entries
// looked at over the whole search. They keep a resolve quick even when the old folder has
// become a large tree, and make a loop of bind mounts harmless.
constexpr int kMaxSearchDepth = 8;
constexpr int kMaxSearchEntries = 20000;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

QByteArray ParentPath(const QByteArray& path) {
    const FolderItem parent = FolderItem::FromNativeBytes(path).Parent();
    return parent.IsNull() ? QByteArray() : parent.NativePathBytes();
}

QByteArray ChildPath(const QByteArray& folder, const char* name) {
    QByteArray child = folder;
    if (!child.endsWith('/')) child.append('/');
    child.append(name);
    return child;
}

// Breadth-first search below root for the recorded item, on the record's device only, never
// following a symbolic link and leaving out the subtree at `skip` (already searched).
FolderItem SearchTree(const AliasRecord& rec, const QByteArray& root, const QByteArray& skip, int& budget) {
    struct stat rootStat {};
    if (root.isEmpty() || ::lstat(root.constData(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode) ||
        uint64_t(rootStat.st_dev) != rec.device)
        return {};

    std::deque<std::pair<QByteArray, int>> queue;
    queue.emplace_back(root, 0);
    while (!queue.empty() && budget > 0) {
        const auto [folder, depth] = queue.front();
        queue.pop_front();
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        while (budget > 0) {
            const dirent* entry = ::readdir(dir);
            if (!entry) break;
            if (IsDotOrDotDot(entry->d_name)) continue;
            --budget;
            const QByteArray childPath = ChildPath(folder, entry->d_name);
            if (uint64_t(entry->d_ino) == rec.inode) {
                const FolderItem candidate = FolderItem::FromNativeBytes(childPath);
                if (rec.Names(candidate)) {
                    ::closedir(dir);
                    return candidate;
                }
            }
            if (depth + 1 > kMaxSearchDepth || childPath == skip) continue;
            if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode) && uint64_t(st.st_dev) == rec.device) queue.emplace_back(childPath, depth + 1);
        }
        ::closedir(dir);
    }
    return {};
}

FolderItem ResolveRecord(const AliasRecord& rec) {
    const FolderItem atPath = FolderItem::FromNativeBytes(rec.path);
    if (rec.Names(atPath)) return atPath;

    // Moved or renamed: look in the old folder's tree, then in the tree one level up (which
    // also covers a renamed old folder), leaving out what was searched already.
    int budget = kMaxSearchEntries;
    const QByteArray oldFolder = ParentPath(rec.path);
    if (FolderItem found = SearchTree(rec, oldFolder, QByteArray(), budget); !found.IsNull()) return found;
    const QByteArray upper = ParentPath(oldFolder);
    return SearchTree(rec, upper, oldFolder, budget);
}

// "エイリアスの解決に失敗しました:File=<path>,<detail>"
void LogResolveFailure(const FolderItem& item, const QString& detail) {
    ErrMng::LogError(kAliasMngSender, QStringLiteral("エイリアスの解決に失敗しました:File=") + item.AbsolutePath() +
                                  QLatin1Char(',') + detail);
}

FolderItem FollowLinkChain(const FolderItem& link) {
    int error = 0;
    const FolderItem original = link.Original(&error);
    if (original.IsNull()) LogResolveFailure(link, QStringLiteral("ErrCode=") + QString::number(error));
    return original;
}

// Reads a data-fork alias file: a regular file (not a link, FIFO or device) of at most
// kMaxDataforkAliasBytes. nullopt with errno set when it cannot be read, or with
// `tooLarge` set when it has grown beyond the limit since its length was looked at.
std::optional<QByteArray> ReadSmallFile(const FolderItem& item, bool& tooLarge) {
    const int fd = ::open(item.NativePathBytes().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(AliasMng::kMaxDataforkAliasBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (got > AliasMng::kMaxDataforkAliasBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    bytes.truncate(got);
    return bytes;
}
}  // namespace

namespace AliasMng {

QByteArray TextToHandle(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return {};
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

QString HandleToText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

bool IsDataforkAliasName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return name.mid(dot + 1).compare(QLatin1String("alias"), Qt::CaseInsensitive) == 0;
}

QString CreateAlias(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return {};
    const std::optional<AliasRecord> rec = AliasRecord::OfItem(item);
    return rec ? HandleToText(rec->ToBytes()) : QString();
}

FolderItem ResolveAlias(const QString& record, bool interactive) {
    Q_UNUSED(interactive);
    if (record.isEmpty()) return {};
    const std::optional<AliasRecord> rec = AliasRecord::FromBytes(TextToHandle(record));
    return rec ? ResolveRecord(*rec) : FolderItem();
}

FolderItem ResolveAliasPath(const QString& record) {
    if (record.isEmpty()) return {};
    const std::optional<AliasRecord> rec = AliasRecord::FromBytes(TextToHandle(record));
    if (!rec) return {};
    const FolderItem atPath = FolderItem::FromNativeBytes(rec->path);
    if (atPath.IsNull() || !atPath.Exists() || atPath.Directory() != rec->directory) return {};
    return atPath;
}

FolderItem ResolveAliasFile(const FolderItem& item, bool interactive) {
    if (item.IsNull()) return {};
    try {
        if (!item.IsAlias()) return ResolveDataforkAliasFile(item, interactive);
        if (!item.Exists()) return {};
        return FollowLinkChain(item);
    } catch (const RuntimeException& e) {
        LogResolveFailure(item, QStringLiteral("Exception=") + e.Message());
    } catch (const std::exception& e) {
        LogResolveFailure(item, QStringLiteral("Exception=") + QString::fromLocal8Bit(e.what()));
    }
    return {};
}

FolderItem ResolveDataforkAliasFile(const FolderItem& item, bool interactive) {
    if (item.IsNull() || !item.Exists()) return {};
    if (!IsDataforkAliasName(item.Name())) return {};
    const QString tooLargeText = QStringLiteral("file too large;rejected to open file: F=") + item.AbsolutePath();
    if (item.Length() > kMaxDataforkAliasBytes) {
        ErrMng::LogError(kAliasMngSender, tooLargeText);
        return {};
    }
    bool tooLarge = false;
    const std::optional<QByteArray> bytes = ReadSmallFile(item, tooLarge);
    if (!bytes) {
        ErrMng::LogError(kAliasMngSender,
                         tooLarge ? tooLargeText : QStringLiteral("fail to open file: F=") + item.AbsolutePath());
        return {};
    }
    return ResolveAlias(HandleToText(*bytes), interactive);
}

}  // namespace AliasMng
