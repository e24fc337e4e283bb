/*
 * Turns changes of a mount table into MountsChanged signals, one for a burst. A priority mark on
 * the open table starts a single-shot timer, whose timeout emits the signal; RaiseChange emits
 * without that wait, on the object's own thread. If the table cannot be opened, only RaiseChange
 * leads to a signal.
 */
#include "platform/MountWatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "framework/TsanAnnotations.h"
#include "platform/PlatformLog.h"

namespace {
const QString kMountWatcherSender = QStringLiteral("MountWatcher");
}  // namespace

MountWatcher::MountWatcher(const QByteArray& tablePath, QObject* parent) : QObject(parent) {
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(kDefaultCoalesceMillSec);
    connect(&m_coalesce, &QTimer::timeout, this, &MountWatcher::MountsChanged);
    m_fd = ::open(tablePath.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        PlatformLog::LogError(kMountWatcherSender, QStringLiteral("cannot open %1 (%2); mounts are not followed")
                                                  .arg(QString::fromLocal8Bit(tablePath),
                                                       QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // The table always reads as readable: only the priority mark tells a change.
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &MountWatcher::OnTableMarked);
}

MountWatcher::~MountWatcher() {
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
}

MountWatcher& MountWatcher::Shared() {
    static QPointer<MountWatcher> shared;
    // Null again once the application has deleted its child; the next call then makes a new one.
    if (!shared) {
        shared = new MountWatcher(QByteArrayLiteral("/proc/self/mountinfo"), QCoreApplication::instance());
    }
    return *shared;
}

void MountWatcher::RaiseChange() {
    if (QThread::currentThread() != thread()) {
        // Qt's event queue hands the call over under a lock the thread sanitizer does not see.
        QMetaObject::invokeMethod(this, TsanAnnotations::HandOver([this] { RaiseChange(); }), Qt::QueuedConnection);
        return;
    }
    // Drops a pending timeout, since this signal already covers its marks.
    m_coalesce.stop();
    emit MountsChanged();
}

void MountWatcher::OnTableMarked() {
    // A running timer is not restarted, so steady marks cannot keep putting the signal off.
    if (!m_coalesce.isActive()) m_coalesce.start();
}
