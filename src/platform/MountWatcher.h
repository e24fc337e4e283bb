#pragma once
// The program's one watch on the mount table: MountsChanged is raised, on the main thread, when
// a file system was mounted or unmounted (what Volumes::List answers may then differ).
//
// The kernel marks /proc/self/mountinfo with POLLPRI after every change of the mount table seen
// from this process; the mark is consumed by the poll that reports it, so nothing is read. A burst
// of mounts (a disk with several partitions) is gathered for CoalesceMillSec and reported once.
// RaiseChange reports one at once: what a test does after putting in other volumes
// (Volumes::SetProvider), which the platform below cannot see.
// When the table cannot be opened the watcher stays silent (logged once). Main thread only,
// except that RaiseChange may be called from any thread (the signal then arrives queued).
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class QSocketNotifier;

class MountWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t kDefaultCoalesceMillSec = 100;

    // The mount table of this process by default; tests may name another file to poll.
    explicit MountWatcher(const QByteArray& tablePath = QByteArrayLiteral("/proc/self/mountinfo"),
                          QObject* parent = nullptr);
    ~MountWatcher() override;

    // The program's watcher, made on the first call (main thread) and owned by the application object.
    static MountWatcher& Shared();
    // Whether the table is being polled.
    bool IsWatching() const { return m_notifier != nullptr; }
    int32_t CoalesceMillSec() const { return m_coalesce.interval(); }
    void SetCoalesceMillSec(int32_t ms) { m_coalesce.setInterval(ms); }

    // Reports a change now (not gathered), as if the table had changed.
    void RaiseChange();

signals:
    void MountsChanged();

private:
    void OnTableMarked();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_coalesce;
};
