// The watch on the mount table: the process's own table is polled (a mount and an unmount are
// reported where the test may mount), a table that cannot be opened is logged and leaves the
// watcher silent, and a change raised from another thread arrives on the watcher's thread, once.
#include "framework/Hook.h"
#include "platform/MountWatcher.h"

#include <QSignalSpy>
#include <QThread>

#include <sys/mount.h>

#include <gtest/gtest.h>

#include "platform/PlatformLog.h"
#include "support/Sandbox.h"

namespace {

TEST(MountWatcher, PollsTheProcessMountTable) {
    MountWatcher& shared = MountWatcher::Shared();
    EXPECT_TRUE(shared.IsWatching());
    EXPECT_EQ(&shared, &MountWatcher::Shared());
    EXPECT_EQ(shared.CoalesceMillSec(), MountWatcher::kDefaultCoalesceMillSec);
}

TEST(MountWatcher, AMountAndAnUnmountAreReported) {
    Sandbox box;
    const QByteArray point = box.MakeFolder(QStringLiteral("mnt")).NativePathBytes();
    MountWatcher watcher;
    watcher.SetCoalesceMillSec(10);
    QSignalSpy changed(&watcher, &MountWatcher::MountsChanged);
    if (::mount("tavra-test", point.constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting needs privileges this run has not";
    }
    const bool mountSeen = changed.wait(5000);
    const int afterMount = changed.count();
    ASSERT_EQ(::umount(point.constData()), 0);
    EXPECT_TRUE(mountSeen);
    EXPECT_EQ(afterMount, 1);
    EXPECT_TRUE(changed.wait(5000));
}

TEST(MountWatcher, ATableThatCannotBeOpenedIsLoggedAndNothingIsPolled) {
    QStringList rows;
    ScopedHook<&PlatformLog::SetErrorLogger> scoped([&rows](const QString& sender, const QString& message) {
        rows << sender + QLatin1Char(':') + message;
    });
    MountWatcher missing(QByteArrayLiteral("/nonexistent/tavra/mountinfo"));
    EXPECT_FALSE(missing.IsWatching());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("MountWatcher:cannot open /nonexistent/tavra/mountinfo")));
}

TEST(MountWatcher, ARaisedChangeArrivesOnTheWatchersThreadOnce) {
    MountWatcher watcher;
    QSignalSpy changed(&watcher, &MountWatcher::MountsChanged);
    watcher.RaiseChange();
    EXPECT_EQ(changed.count(), 1);

    QThread* arrivedOn = nullptr;
    QObject::connect(&watcher, &MountWatcher::MountsChanged, &watcher,
                     [&arrivedOn] { arrivedOn = QThread::currentThread(); }, Qt::DirectConnection);
    std::unique_ptr<QThread> other(QThread::create([&watcher] { watcher.RaiseChange(); }));
    other->start();
    ASSERT_TRUE(other->wait(5000));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(arrivedOn, watcher.thread());
}

}  // namespace
