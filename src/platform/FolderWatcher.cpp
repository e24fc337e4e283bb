#include "platform/FolderWatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/PlatformLog.h"

namespace {
const QString kFolderWatcherSender = QStringLiteral("FolderWatcher");

// Names made, removed or renamed, the folder itself gone. Links are not followed; non-folders are
// refused.
constexpr uint32_t kFolderWatcherNamesMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                             IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// Entries rewritten or given new attributes. IN_MODIFY is left out: a file being written would
// report every few kilobytes, and its IN_CLOSE_WRITE follows.
constexpr uint32_t kFolderWatcherContentMask = IN_CLOSE_WRITE | IN_ATTRIB;
constexpr uint32_t kFolderWatcherNameEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
}  // namespace

FolderWatcher::FolderWatcher(QObject* parent) : QObject(parent) {
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(kDefaultCoalesceMillSec);
    connect(&m_coalesce, &QTimer::timeout, this, &FolderWatcher::Deliver);
}

FolderWatcher::~FolderWatcher() {
    m_notifier.reset();
    // Closing the instance drops all of its watches at once.
    if (m_fd >= 0) ::close(m_fd);
}

FolderWatcher& FolderWatcher::Shared() {
    static QPointer<FolderWatcher> shared;
    if (!shared) shared = new FolderWatcher(QCoreApplication::instance());
    return *shared;
}

void FolderWatcher::LogOnce(const QString& message) {
    if (std::exchange(m_logged, true)) return;
    PlatformLog::LogError(kFolderWatcherSender, message);
}

bool FolderWatcher::OpenInstance() {
    if (m_fd >= 0) return true;
    if (m_openFailed) return false;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        m_openFailed = true;
        LogOnce(QStringLiteral("inotify is unavailable (%1); folders are checked by their times")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatcher::ReadEvents);
    return true;
}

uint32_t FolderWatcher::WantedMask(int wd) const {
    uint32_t mask = kFolderWatcherNamesMask;
    const auto paths = m_paths.constFind(wd);
    if (paths == m_paths.cend()) return mask;
    for (const QByteArray& path : *paths) {
        const auto entry = m_entries.constFind(path);
        if (entry != m_entries.cend() && entry->allReferences > 0) mask |= kFolderWatcherContentMask;
    }
    return mask;
}

void FolderWatcher::ApplyWantedMask(int wd, const QByteArray& path) {
    // Without IN_MASK_ADD the mask replaces the one in place.
    const int got = ::inotify_add_watch(m_fd, path.constData(), WantedMask(wd));
    if (got < 0 || got == wd) return;
    // The path names another folder by now (its own events are on their way): leave that one
    // as its references want it, and drop a watch made here by accident.
    if (m_paths.contains(got)) {
        ::inotify_add_watch(m_fd, path.constData(), WantedMask(got));
    } else {
        ::inotify_rm_watch(m_fd, got);
    }
}

FolderWatcher::WatchResult FolderWatcher::Watch(const FolderItem& folder, WatchEvents events) {
    if (folder.IsNull()) return WatchResult::Failed;
    const QByteArray& path = folder.NativePathBytes();
    const bool all = events == WatchEvents::All;
    auto found = m_entries.find(path);
    const bool live = found != m_entries.end() && found->wd >= 0;
    // The first reference that wants contents widens a watch in place (IN_MASK_ADD keeps the
    // events others asked for, and the descriptor stays the same).
    if (live && (!all || (WantedMask(found->wd) & kFolderWatcherContentMask) != 0)) {
        ++found->references;
        found->allReferences += all ? 1 : 0;
        return WatchResult::Watched;
    }
    if (!live && WatchedCount() >= m_maxFolders) return WatchResult::CapReached;
    if (!OpenInstance()) return WatchResult::Failed;
    const uint32_t mask = kFolderWatcherNamesMask | (all ? kFolderWatcherContentMask : 0);
    const int wd = ::inotify_add_watch(m_fd, path.constData(), mask | IN_MASK_ADD);
    if (wd < 0) {
        LogOnce(QStringLiteral("cannot watch %1 (%2); folders not watched are checked by their times")
                    .arg(folder.NativePath(), QString::fromLocal8Bit(std::strerror(errno))));
        return WatchResult::Failed;
    }
    std::vector<QByteArray>& paths = m_paths[wd];
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    Entry& entry = m_entries[path];
    entry.wd = wd;
    ++entry.references;
    entry.allReferences += all ? 1 : 0;
    return WatchResult::Watched;
}

void FolderWatcher::Unwatch(const FolderItem& folder, WatchEvents events) {
    const QByteArray& path = folder.NativePathBytes();
    auto found = m_entries.find(path);
    if (found == m_entries.end()) return;
    if (events == WatchEvents::All && found->allReferences > 0) --found->allReferences;
    const int wd = found->wd;
    if (--found->references > 0) {
        // The last reference that wanted contents went: the kernel stops marking the entries.
        if (wd >= 0 && events == WatchEvents::All && (WantedMask(wd) & kFolderWatcherContentMask) == 0) {
            ApplyWantedMask(wd, path);
        }
        return;
    }
    m_entries.erase(found);
    if (wd < 0) return;
    auto paths = m_paths.find(wd);
    if (paths == m_paths.end()) return;
    paths->erase(std::remove(paths->begin(), paths->end(), path), paths->end());
    if (paths->empty()) {
        m_paths.erase(paths);
        ::inotify_rm_watch(m_fd, wd);
    } else if (events == WatchEvents::All && (WantedMask(wd) & kFolderWatcherContentMask) == 0) {
        // Another path of the same folder (a bind mount) stays, wanting names only.
        ApplyWantedMask(wd, paths->front());
    }
}

bool FolderWatcher::IsWatched(const FolderItem& folder) const {
    const auto found = m_entries.constFind(folder.NativePathBytes());
    return found != m_entries.cend() && found->wd >= 0;
}

int32_t FolderWatcher::ReferenceCount(const FolderItem& folder) const {
    const auto found = m_entries.constFind(folder.NativePathBytes());
    return found == m_entries.cend() ? 0 : found->references;
}

int32_t FolderWatcher::WatchedCount() const {
    int32_t count = 0;
    for (const Entry& entry : m_entries) count += entry.wd >= 0 ? 1 : 0;
    return count;
}

void FolderWatcher::ReadEvents() {
    // Room for many events at once; each is a header and a name padded to the header's alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0) break;  // EAGAIN: all read
        size_t at = 0;
        while (at + sizeof(inotify_event) <= size_t(got)) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const size_t next = at + sizeof(inotify_event) + event.len;
            if (next > size_t(got)) break;
            at = next;
            if (event.mask & IN_Q_OVERFLOW) {
                for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
                    if (it->wd >= 0) Note(it.key(), true);
                }
                continue;
            }
            const auto paths = m_paths.constFind(event.wd);
            if (paths == m_paths.cend()) continue;  // a watch given back while its events were queued
            const std::vector<QByteArray> named = *paths;
            const bool names = (event.mask & kFolderWatcherNameEvents) != 0;
            for (const QByteArray& path : named) Note(path, names);
            // The path no longer names the folder watched (or the kernel dropped the watch).
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                for (const QByteArray& path : named) Lapse(path);
                m_paths.remove(event.wd);
                if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(m_fd, event.wd);
            }
        }
        if (size_t(got) < sizeof buffer) break;
    }
}

void FolderWatcher::Lapse(const QByteArray& path) {
    auto found = m_entries.find(path);
    if (found != m_entries.end()) found->wd = -1;
    Note(path, true);
}

void FolderWatcher::Note(const QByteArray& path, bool namesChanged) {
    auto pending = m_pendingNames.find(path);
    if (pending == m_pendingNames.end()) {
        m_pendingNames.insert(path, namesChanged);
        m_pending.push_back(path);
    } else {
        *pending = *pending || namesChanged;
    }
    // Not restarted by later changes: a steady stream still arrives every interval.
    if (!m_coalesce.isActive()) m_coalesce.start();
}

void FolderWatcher::Deliver() {
    // Listeners may watch and unwatch while they are told; work on the batch taken now.
    const std::vector<QByteArray> batch = std::exchange(m_pending, {});
    const QHash<QByteArray, bool> names = std::exchange(m_pendingNames, {});
    for (const QByteArray& path : batch) {
        // Given back before the batch came due: nobody is listening for it any more.
        if (!m_entries.contains(path)) continue;
        emit FolderChanged(FolderItem::FromNativeBytes(path), names.value(path));
    }
}
