#include "tasks/CPicMng.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/ParallelJobs.h"
#include "model/FileAction.h"
#include "tasks/CPicCacheFile.h"
#include "tasks/CPicture.h"
#include "tasks/MPicMng.h"
#include "tasks/PictureMemoryMng.h"

namespace {

const QString kCPicMngSender = QStringLiteral("CPicMng");

struct Entry {
    PicturePtr picture;  // null while on disk
    QString file;        // the cache file, from the first move on
    double access = 0;   // microseconds of the last use; minus the bytes after Release
    int64_t bytes = 0;
    bool native = false;  // the picture in memory is not a managed picture
    bool readFailureLogged = false;
    bool reloadable = false;  // the owner can make the picture again (from its file)
    bool dropped = false;     // evicted as reloadable: gone, and never written
};

// The cache folder being made by a job on the program's pool (InitCPicMng). The job writes the
// folder and its messages; they are read once the group has been waited for.
struct Preparing {
    ParallelJobs::Group job;
    FolderItem folder;
    std::vector<std::pair<QString, bool>> messages;  // text, is an error
};

struct Registry {
    std::mutex mutex;
    std::map<int32_t, Entry> entries;
    int32_t lastCount = 0;
    FolderItem cashFolder;
    // Taken into cashFolder, waiting for it, the first time the folder is needed.
    std::unique_ptr<Preparing> preparing;
    // Written under the mutex, read without it (status window, budget test of other modules).
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> countNative{0};
    std::atomic<int32_t> countOnDisk{0};
    std::atomic<int32_t> countDropped{0};
    std::atomic<int64_t> bytesWritten{0};  // every cache file written since start
    std::atomic<int64_t> memSize{0};
    std::atomic<int64_t> memNative{0};
    std::atomic<int64_t> memOnDisk{0};
    std::atomic<int64_t> memMax{CPicMng::kDefaultMaxMemSize};
};

Registry& reg() {
    static Registry r;
    return r;
}

// Messages are collected while the registry is locked and written after it is unlocked, so
// the log (which may run code on the main thread) never runs under our lock. Pictures dropped
// under the lock are freed after it, too.
struct Deferred {
    std::vector<std::pair<QString, bool>> messages;  // text, is an error
    std::vector<PicturePtr> dropped;
    void Log(const QString& message) { messages.emplace_back(message, false); }
    void Error(const QString& message) { messages.emplace_back(message, true); }
    ~Deferred() {
        dropped.clear();
        for (const auto& [text, isError] : messages) {
            if (isError)
                ErrMng::LogError(kCPicMngSender, text);
            else
                LogMng::AddToLog(kCPicMngSender, text);
        }
    }
};

bool isNative(const PicturePtr& picture) { return dynamic_cast<const MPicture*>(picture.get()) == nullptr; }

// The cache folder, once the job making it (if any) has ended; its messages go to `out`. The job
// takes no lock (one no pool thread has begun yet runs here).
const FolderItem& cacheFolderLocked(Registry& r, Deferred& out) {
    if (r.preparing) {
        r.preparing->job.Wait();
        r.cashFolder = std::move(r.preparing->folder);
        for (auto& message : r.preparing->messages) out.messages.push_back(std::move(message));
        r.preparing.reset();
    }
    return r.cashFolder;
}

// The move to disk. True when the entry is on disk afterwards.
bool moveToDiskLocked(Registry& r, int32_t id, Entry& e, Deferred& out) {
    if (!e.picture) return true;
    if (cacheFolderLocked(r, out).IsNull()) {
        out.Error(QStringLiteral("ディスクキャッシュのフォルダがないため、画像をメモリに残します:ID=") + QString::number(id));
        return false;
    }
    const QString path = r.cashFolder.Child(QString::number(id)).NativePath();
    QString error;
    if (!CPicCacheFile::Write(*e.picture, path, &error)) {
        out.Error(QStringLiteral("ディスクキャッシュへの書き出しに失敗しました:File=") + path +
                  QStringLiteral(",Err=") + error);
        return false;
    }
    e.file = path;
    r.bytesWritten += e.bytes;
    out.dropped.push_back(std::move(e.picture));
    e.picture.reset();
    r.memSize -= e.bytes;
    r.memOnDisk += e.bytes;
    r.countOnDisk += 1;
    if (e.native) {
        r.memNative -= e.bytes;
        r.countNative -= 1;
    }
    return true;
}

// Eviction of a reloadable entry: the picture leaves memory and nothing is written; the owner
// finds it gone (Picture answers nullptr with dropped set) and makes it again.
void dropLocked(Registry& r, Entry& e, Deferred& out) {
    if (!e.picture) return;
    out.dropped.push_back(std::move(e.picture));
    e.picture.reset();
    e.dropped = true;
    r.memSize -= e.bytes;
    r.countDropped += 1;
    if (e.native) {
        r.memNative -= e.bytes;
        r.countNative -= 1;
    }
}

// Whether something besides the registry holds the entry's pixels: another PicturePtr (a
// Picture() result still held, a view), or another QImage sharing the pixel data. Evicting such
// an entry frees nothing. holders: how many registry entries hold the same picture.
bool sharedOutside(const Entry& e, long holders) {
    if (!e.picture) return false;
    if (e.picture.use_count() > holders) return true;
    const QImage& image = std::as_const(*e.picture).Image();
    return !image.isNull() && !image.isDetached();
}

// Evicts one entry: dropped when reloadable, else written. True when it left memory.
bool evictLocked(Registry& r, int32_t id, Entry& e, Deferred& out) {
    if (e.reloadable) {
        dropLocked(r, e, out);
        return true;
    }
    return moveToDiskLocked(r, id, e, out);
}

void checkFreeMemLocked(Registry& r, Deferred& out) {
    const double max = double(r.memMax.load());
    const double inUse = double(PictureMemoryMng::GetTotalAllocatedMemoryByte());
    if (inUse / max < 0.9) return;
    if (r.count.load() - r.countOnDisk.load() - r.countDropped.load() <= 1) return;
    out.Log(QStringLiteral("メモリが不足しています：不要な画像をディスクに書き出します"));

    // Released entries first, those their owner can make again (dropped, nothing written) before
    // the others, each largest first (the most negative); then the least recently used; equal
    // values in ID order.
    struct Candidate {
        int rank;
        double access;
        int32_t id;
        bool operator<(const Candidate& o) const {
            return rank != o.rank ? rank < o.rank : access != o.access ? access < o.access : id < o.id;
        }
    };
    std::vector<Candidate> order;
    order.reserve(r.entries.size());
    for (const auto& [id, e] : r.entries) order.push_back({e.access < 0 && e.reloadable ? 0 : 1, e.access, id});
    std::sort(order.begin(), order.end());
    // Entries whose pixels something else still holds are left alone (writing them frees
    // nothing); they are judged before the pass moves anything.
    std::map<const Picture*, long> holders;
    for (const auto& [id, e] : r.entries)
        if (e.picture) holders[e.picture.get()] += 1;
    std::vector<int32_t> shared;
    for (const auto& [id, e] : r.entries)
        if (sharedOutside(e, holders[e.picture.get()])) shared.push_back(id);
    const auto isShared = [&shared](int32_t id) { return std::binary_search(shared.begin(), shared.end(), id); };

    const double now = Microseconds();
    double registeredShare = 0;
    bool ended = false;
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        const double access = order[i].access;
        const int32_t id = order[i].id;
        // A release mark qualifies whatever the clock reads.
        if (access >= 0 && now - access <= 5'000'000) continue;
        if (isShared(id)) continue;
        if (!evictLocked(r, id, r.entries[id], out)) {
            // The cache takes nothing now (disk full, folder gone): stop writing in this pass.
            ended = true;
            break;
        }
        registeredShare = double(r.memSize.load()) / max;
        if (registeredShare < 0.7) {
            ended = true;
            break;
        }
    }
    if (!ended && !order.empty() && order.back().access < 0 && registeredShare > 0.8 && !isShared(order.back().id))
        evictLocked(r, order.back().id, r.entries[order.back().id], out);
}

// Makes the missing folders of the path with mode 0700.
bool makeFolders(const FolderItem& folder) {
    if (folder.IsNull()) return false;
    if (folder.Directory()) return true;
    if (folder.Exists()) return false;
    if (!makeFolders(folder.Parent())) return false;
    return ::mkdir(folder.NativePathBytes().constData(), 0700) == 0 || folder.Directory();
}

bool isProcessGone(const QString& name) {
    if (name.isEmpty() || name.size() > 10) return false;
    for (QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const qint64 pid = name.toLongLong();
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == qint64(::getpid())) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

FolderItem prepareCacheFolder(const FolderItem& root, Deferred& out) {
    if (root.IsNull()) {
        out.Error(QStringLiteral("ディスクキャッシュのフォルダを決められません"));
        return {};
    }
    if (!makeFolders(root)) {
        out.Error(QStringLiteral("ディスクキャッシュのフォルダを作成できません:") + root.NativePath());
        return {};
    }
    // Folders left by processes that ended without cleaning up.
    for (const FolderItem& child : root.Children())
        if (child.Directory() && !child.IsAlias() && isProcessGone(child.Name()))
            FileAction::DeleteFolder(child, false);

    const FolderItem own = root.Child(QString::number(::getpid()));
    if (own.Exists()) FileAction::DeleteFolder(own, false);
    if (::mkdir(own.NativePathBytes().constData(), 0700) != 0) {
        out.Error(QStringLiteral("ディスクキャッシュのフォルダを作成できません:") + own.NativePath() +
                  QStringLiteral(",Err=") + QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Ours alone, whatever the umask: a real folder of this user with mode 0700.
    struct stat st{};
    if (::lstat(own.NativePathBytes().constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        ::chmod(own.NativePathBytes().constData(), 0700) != 0) {
        out.Error(QStringLiteral("ディスクキャッシュのフォルダを使えません:") + own.NativePath());
        return {};
    }
    return own;
}

}  // namespace

namespace CPicMng {

namespace {
// Empties the tables and sets the default budget; the cache folder is the caller's.
void resetLocked(Registry& r, Deferred& out) {
    (void)cacheFolderLocked(r, out);
    for (auto& [id, e] : r.entries) out.dropped.push_back(std::move(e.picture));
    r.entries.clear();
    r.count = 0;
    r.countNative = 0;
    r.countOnDisk = 0;
    r.countDropped = 0;
    r.bytesWritten = 0;
    r.memSize = 0;
    r.memNative = 0;
    r.memOnDisk = 0;
    r.memMax = kDefaultMaxMemSize;
}
}  // namespace

void InitCPicMng() {
    // The folders are made (and those of ended processes removed) beside the rest of the start:
    // the disk's answer is first needed when a picture is moved out.
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    resetLocked(r, out);
    r.cashFolder = FolderItem();
    r.preparing = std::make_unique<Preparing>();
    r.preparing->job.Start([preparing = r.preparing.get(), root = DefaultCacheRoot()] {
        Deferred made;
        preparing->folder = prepareCacheFolder(root, made);
        preparing->messages = std::move(made.messages);
        made.messages.clear();
    });
}

void InitCPicMngAt(const FolderItem& cacheRoot) {
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    resetLocked(r, out);
    r.cashFolder = prepareCacheFolder(cacheRoot, out);
}

void TerminateCPicMng() {
    FolderItem folder;
    {
        Deferred out;
        Registry& r = reg();
        std::lock_guard lock(r.mutex);
        (void)cacheFolderLocked(r, out);
        folder = std::exchange(r.cashFolder, FolderItem());
    }
    if (!folder.IsNull()) FileAction::DeleteFolder(folder, false);
}

FolderItem DefaultCacheRoot() {
    FolderItem base;
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    if (xdg.startsWith('/')) {
        base = FolderItem::FromNativeBytes(xdg);
    } else {
        QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/')) {
            const passwd* pw = ::getpwuid(::geteuid());
            home = pw && pw->pw_dir ? QByteArray(pw->pw_dir) : QByteArray();
        }
        if (home.startsWith('/')) base = FolderItem::FromNativeBytes(home).Child(QStringLiteral(".cache"));
    }
    return base.Child(QStringLiteral("tavra")).Child(QStringLiteral("TavraCPicFolder"));
}

FolderItem CashFolder() {
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    return cacheFolderLocked(r, out);
}

int32_t RegistPicture(const CPicture& handle, const PicturePtr& picture) {
    if (!picture) return -1;
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    const int32_t id = ++r.lastCount;
    r.count += 1;
    r.memSize += handle.MemSize();
    Entry& e = r.entries[id];
    e.picture = picture;
    e.bytes = handle.MemSize();
    e.access = Microseconds();
    // The pass measures the new picture in the registered bytes but not yet in the native
    // total; it never moves it (its access value is the newest).
    checkFreeMemLocked(r, out);
    if (isNative(picture)) {
        e.native = true;
        r.memNative += e.bytes;
        r.countNative += 1;
    }
    return id;
}

void UnRegistPicture(const CPicture& handle, int32_t id) {
    if (id == -1 || !handle.IsCorrectID(id)) return;
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    if (it == r.entries.end()) return;
    Entry& e = it->second;
    r.count -= 1;
    if (e.picture) {
        r.memSize -= e.bytes;
        if (e.native) {
            r.memNative -= e.bytes;
            r.countNative -= 1;
        }
        out.dropped.push_back(std::move(e.picture));
    } else if (e.dropped) {
        r.countDropped -= 1;
    } else {
        r.memOnDisk -= e.bytes;
        r.countOnDisk -= 1;
    }
    if (!e.file.isEmpty()) ::unlink(QFile::encodeName(e.file).constData());
    r.entries.erase(it);
}

bool ReleasePicture(const CPicture& handle, int32_t id, bool later) {
    if (id == -1 || !handle.IsCorrectID(id)) return false;
    if (!later) return ReleasePicture(id);
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    if (it == r.entries.end()) return false;
    it->second.access = -double(handle.MemSize());
    return true;
}

bool ReleasePicture(int32_t id) {
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    if (it == r.entries.end()) return false;
    return moveToDiskLocked(r, id, it->second, out);
}

PicturePtr Picture(const CPicture& handle, int32_t id, bool* readFailed, bool* dropped) {
    if (readFailed) *readFailed = false;
    if (dropped) *dropped = false;
    if (!handle.Initted() || !handle.IsCorrectID(id)) return nullptr;
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    if (it == r.entries.end()) return nullptr;
    Entry& e = it->second;
    e.access = Microseconds();
    if (e.picture) return e.picture;
    if (e.dropped) {
        // Nothing to read back: the owner makes the picture again.
        if (dropped) *dropped = true;
        return nullptr;
    }

    checkFreeMemLocked(r, out);
    QString error = QStringLiteral("no cache file");
    PicturePtr picture;
    if (!e.file.isEmpty()) picture = CPicCacheFile::Read(e.file, handle.Width(), handle.Height(), &error);
    if (!picture) {
        // Stays on disk with its counts; the next call tries again. Logged once per failure run.
        if (!e.readFailureLogged) {
            out.Error(QStringLiteral("ディスクキャッシュから画像を読み込めません:File=") + e.file +
                      QStringLiteral(",Err=") + error);
            e.readFailureLogged = true;
        }
        if (readFailed) *readFailed = true;
        return nullptr;
    }
    e.readFailureLogged = false;
    e.picture = picture;
    e.native = isNative(picture);
    r.memSize += e.bytes;
    r.memOnDisk -= e.bytes;
    r.countOnDisk -= 1;
    if (e.native) {
        r.memNative += e.bytes;
        r.countNative += 1;
    }
    return picture;
}

void SetReloadable(const CPicture& handle, int32_t id, bool reloadable) {
    if (id == -1 || !handle.IsCorrectID(id)) return;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    if (it != r.entries.end()) it->second.reloadable = reloadable;
}

bool IsReloadable(const CPicture& handle, int32_t id) {
    if (id == -1 || !handle.IsCorrectID(id)) return false;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    return it != r.entries.end() && it->second.reloadable;
}

bool IsDropped(const CPicture& handle, int32_t id) {
    if (id == -1 || !handle.IsCorrectID(id)) return false;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    return it != r.entries.end() && it->second.dropped;
}

bool IsPictureOnMemory(const CPicture& handle, int32_t id) {
    if (id == -1 || !handle.IsCorrectID(id)) return false;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    return it != r.entries.end() && it->second.picture != nullptr;
}

QString CacheFilePath(int32_t id) {
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    return it == r.entries.end() ? QString() : it->second.file;
}

void CheckFreeMem() {
    Deferred out;
    Registry& r = reg();
    std::lock_guard lock(r.mutex);
    checkFreeMemLocked(r, out);
}

int32_t Count() { return reg().count.load(); }
int32_t CountOnDisk() { return reg().countOnDisk.load(); }
int32_t CountDropped() { return reg().countDropped.load(); }
int64_t BytesWrittenToDisk() { return reg().bytesWritten.load(); }
int64_t PictureSizeOnMemoryByte() { return reg().memSize.load(); }
int64_t PictureSizeOnMemoryCashableByte() { return reg().memSize.load(); }
int64_t PictureSizeNativeOnMemoryByte() { return reg().memNative.load(); }
int32_t GetCountNativeOnMemory() { return reg().countNative.load(); }
int64_t PictureSizeOnDiskByte() { return reg().memOnDisk.load(); }
int64_t GetMaxMemSizeByte() { return reg().memMax.load(); }
void SetMaxMemSizeByte(int64_t bytes) { reg().memMax = std::max(kLeastMaxMemSize, bytes); }

}  // namespace CPicMng
