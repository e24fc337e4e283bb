#pragma once
// The program's one file-system watcher: one inotify instance for every folder anything watches
// (inotify gives each user only a few instances, and its watches are shared by all the user's
// programs), with a cap on the folders watched at once.
//
// Watch takes one reference on a folder and Unwatch gives it back; the kernel watch goes with the
// last reference. A folder refused (the cap is reached, or the kernel refused the watch: no such
// folder, no permission, out of watches) takes no reference, and its caller falls back to checking
// the folder's modification time. Changes are gathered for CoalesceMillSec and then delivered once
// per folder by FolderChanged, on the main thread, in the order the folders first changed. A
// folder that is removed or moved away lapses: it is reported changed once, IsWatched answers
// false from then on (its references stay until Unwatch), and a later Watch tries it afresh.
// When the kernel dropped events (queue overflow) every watched folder is reported changed.
//
// Paths are the folders' own bytes (FolderItem), so names that are not UTF-8 are watched as well.
// Main thread only.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"

class QSocketNotifier;

class FolderWatcher : public QObject {
    Q_OBJECT
public:
    enum class WatchResult {
        Watched,     // one more reference; changes arrive by FolderChanged
        CapReached,  // MaxFolders folders are watched already
        Failed,      // the kernel refused (logged once per watcher); not a folder, gone, no access
    };
    // What a reference wants to hear of. The kernel watch asks for what any reference on the folder
    // wants, so a Names reference may still be told of content changes (namesChanged false).
    enum class WatchEvents {
        All,    // names, plus entries rewritten or given new attributes
        // Entries made, removed or renamed, and the folder itself gone. Cheaper for the kernel: a
        // watch for content or attribute changes marks every cached entry of the folder.
        Names,
    };

    // The default cap: well under the kernel's default of 8192 watches per user, shared with the
    // user's other programs.
    static constexpr int32_t kDefaultMaxFolders = 1024;
    // Short enough that a file added to a shown folder is listed and drawn within 100 ms; a burst
    // of changes still gives one report per folder and interval.
    static constexpr int32_t kDefaultCoalesceMillSec = 50;

    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // The program's watcher, made on the first call and owned by the application object.
    static FolderWatcher& Shared();

    WatchResult Watch(const FolderItem& folder, WatchEvents events = WatchEvents::All);
    // Gives back one reference taken with the same events; unknown folders are ignored.
    void Unwatch(const FolderItem& folder, WatchEvents events = WatchEvents::All);

    // A kernel watch is in place for the folder (it has references and has not lapsed).
    bool IsWatched(const FolderItem& folder) const;
    int32_t ReferenceCount(const FolderItem& folder) const;
    // Folders with a kernel watch in place.
    int32_t WatchedCount() const;

    // Lowering the cap below WatchedCount keeps the watches there; it only refuses new ones.
    int32_t MaxFolders() const { return m_maxFolders; }
    void SetMaxFolders(int32_t folders) { m_maxFolders = folders; }
    int32_t CoalesceMillSec() const { return m_coalesce.interval(); }
    void SetCoalesceMillSec(int32_t ms) { m_coalesce.setInterval(ms); }

signals:
    // namesChanged: entries were made, removed or renamed in the folder, or the folder itself
    // went; false when only contents or attributes of its entries (or its own) changed.
    void FolderChanged(const FolderItem& folder, bool namesChanged);

private:
    struct Entry {
        int32_t references = 0;
        int32_t allReferences = 0;  // of references, those that want WatchEvents::All
        int wd = -1;  // -1: lapsed (removed or moved away), no kernel watch
    };

    bool OpenInstance();
    // The events the references on a watch descriptor's paths want together.
    uint32_t WantedMask(int wd) const;
    // Sets the watch on `path` (descriptor wd) to the events its references still want.
    void ApplyWantedMask(int wd, const QByteArray& path);
    void ReadEvents();
    void Note(const QByteArray& path, bool namesChanged);
    void Lapse(const QByteArray& path);
    void Deliver();
    void LogOnce(const QString& message);

    int m_fd = -1;
    bool m_openFailed = false;
    bool m_logged = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int32_t m_maxFolders = kDefaultMaxFolders;
    QHash<QByteArray, Entry> m_entries;
    // A watch descriptor names an inode: two paths of one folder (a bind mount) share it.
    QHash<int, std::vector<QByteArray>> m_paths;
    // Changed folders waiting for delivery, in the order they first changed.
    std::vector<QByteArray> m_pending;
    QHash<QByteArray, bool> m_pendingNames;
    QTimer m_coalesce;
};
