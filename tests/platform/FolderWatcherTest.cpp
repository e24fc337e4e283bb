// The program's folder watcher on real temporary folders: references, the cap, refusals, changes
// coalesced and delivered on the main thread, folders that lapse when removed.
#include "platform/FolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include "support/QtWaits.h"
#include "support/Sandbox.h"

namespace {

class FolderWatcherTest : public ::testing::Test, public Sandbox {
protected:
    FolderWatcherTest() { watcher.SetCoalesceMillSec(0); }

    // The folders reported by the spy so far, with their namesChanged flags.
    static std::vector<std::pair<QString, bool>> Reports(const QSignalSpy& spy) {
        std::vector<std::pair<QString, bool>> out;
        for (const QList<QVariant>& args : spy) out.emplace_back(args[0].value<FolderItem>().NativePath(), args[1].toBool());
        return out;
    }

    // One step of a table: what changes on disk and the folders reported for it.
    struct Case {
        const char* change;
        std::function<void()> act;
        std::vector<std::pair<QString, bool>> reports;
    };

    // Runs the steps in order; each step's events are gathered (100 ms) into one delivery.
    // `after` adds checks of its own after each step.
    template <size_t N>
    void RunCases(const Case (&cases)[N], const std::function<void()>& after = {}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.change);
            watcher.SetCoalesceMillSec(100);
            QSignalSpy spy(&watcher, &FolderWatcher::FolderChanged);
            c.act();
            ASSERT_TRUE(spy.wait(3000));
            EXPECT_EQ(Reports(spy), c.reports);
            if (after) after();
        }
    }

    FolderWatcher watcher;
};

TEST_F(FolderWatcherTest, ReferencesAndTheCap) {
    const FolderItem a = MakeFolder(QStringLiteral("a"));
    const FolderItem b = MakeFolder(QStringLiteral("b"));
    const FolderItem c = MakeFolder(QStringLiteral("c"));
    const FolderItem file = MakeFile(QStringLiteral("file.jpg"), "x");
    watcher.SetMaxFolders(2);

    using R = FolderWatcher::WatchResult;
    struct Case {
        const char* step;
        FolderItem folder;
        bool watch;  // false: unwatch
        R result;
        int32_t watched;
        int32_t references;
    };
    const Case cases[] = {
        {"a", a, true, R::Watched, 1, 1},
        {"a again: a second reference, no new watch", a, true, R::Watched, 1, 2},
        {"b", b, true, R::Watched, 2, 1},
        {"c over the cap", c, true, R::CapReached, 2, 0},
        {"a already watched still takes references at the cap", a, true, R::Watched, 2, 3},
        {"a file is refused", file, true, R::CapReached, 2, 0},
        {"b given back makes room", b, false, R::Watched, 1, 0},
        {"c now fits", c, true, R::Watched, 2, 1},
        {"a given back once keeps the watch", a, false, R::Watched, 2, 2},
        {"unknown folders are ignored", b, false, R::Watched, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        if (k.watch) EXPECT_EQ(watcher.Watch(k.folder), k.result);
        else watcher.Unwatch(k.folder);
        EXPECT_EQ(watcher.WatchedCount(), k.watched);
        EXPECT_EQ(watcher.ReferenceCount(k.folder), k.references);
        EXPECT_EQ(watcher.IsWatched(k.folder), k.references > 0);
    }

    // Below the cap, the kernel's refusals answer Failed: not a folder, no such folder, null.
    watcher.SetMaxFolders(10);
    EXPECT_EQ(watcher.Watch(file), R::Failed);
    EXPECT_EQ(watcher.Watch(Item(QStringLiteral("missing"))), R::Failed);
    EXPECT_EQ(watcher.Watch(FolderItem()), R::Failed);
    EXPECT_EQ(watcher.WatchedCount(), 2);
}

TEST_F(FolderWatcherTest, ChangesArriveOncePerFolderOnTheMainThread) {
    const FolderItem a = MakeFolder(QStringLiteral("a"));
    const FolderItem b = MakeFolder(QStringLiteral("b"));
    MakeFile(QStringLiteral("b/old.jpg"), "x");
    ASSERT_EQ(watcher.Watch(a), FolderWatcher::WatchResult::Watched);
    ASSERT_EQ(watcher.Watch(b), FolderWatcher::WatchResult::Watched);
    QThread* deliveredOn = nullptr;
    QObject::connect(&watcher, &FolderWatcher::FolderChanged, &watcher, [&] { deliveredOn = QThread::currentThread(); });

    const Case cases[] = {
        // A burst in one folder is one report.
        {"files made in a",
         [&] {
             for (int i = 0; i < 20; ++i) MakeFile(QStringLiteral("a/%1.jpg").arg(i), "x");
         },
         {{a.NativePath(), true}}},
        {"a file rewritten in b: contents only",
         [&] {
             QFile f(Path(QStringLiteral("b/old.jpg")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("new");
         },
         {{b.NativePath(), false}}},
        {"a sub-folder made in b, a file removed from a",
         [&] {
             MakeFolder(QStringLiteral("b/sub"));
             QFile::remove(Path(QStringLiteral("a/0.jpg")));
         },
         {{b.NativePath(), true}, {a.NativePath(), true}}},
        {"a file renamed in a",
         [&] { QFile::rename(Path(QStringLiteral("a/1.jpg")), Path(QStringLiteral("a/one.jpg"))); },
         {{a.NativePath(), true}}},
    };
    RunCases(cases, [&] { EXPECT_EQ(deliveredOn, QThread::currentThread()); });

    // Given back before its batch is due: not reported.
    watcher.SetCoalesceMillSec(300);
    QSignalSpy spy(&watcher, &FolderWatcher::FolderChanged);
    MakeFile(QStringLiteral("a/late.jpg"), "x");
    MakeFile(QStringLiteral("b/late.jpg"), "x");
    // The kernel has queued both; let the watcher read them into its batch.
    QCoreApplication::processEvents();
    watcher.Unwatch(a);
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(Reports(spy), (std::vector<std::pair<QString, bool>>{{b.NativePath(), true}}));
}

TEST_F(FolderWatcherTest, ARemovedFolderLapsesAndCanBeWatchedAgain) {
    const FolderItem gone = MakeFolder(QStringLiteral("gone"));
    const FolderItem moved = MakeFolder(QStringLiteral("moved"));
    ASSERT_EQ(watcher.Watch(gone), FolderWatcher::WatchResult::Watched);
    ASSERT_EQ(watcher.Watch(moved), FolderWatcher::WatchResult::Watched);
    QSignalSpy spy(&watcher, &FolderWatcher::FolderChanged);
    ASSERT_TRUE(QDir(gone.NativePath()).removeRecursively());
    ASSERT_TRUE(QDir().rename(moved.NativePath(), Path(QStringLiteral("elsewhere"))));
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.IsWatched(gone) && !watcher.IsWatched(moved), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 3000);
    for (const auto& [path, names] : Reports(spy)) EXPECT_TRUE(names) << path.toStdString();
    // The references stay until given back; the lapsed folders do not count against the cap.
    EXPECT_EQ(watcher.ReferenceCount(gone), 1);
    EXPECT_EQ(watcher.WatchedCount(), 0);

    // Made again under the same name: a new watch, and changes reach its listeners again.
    MakeFolder(QStringLiteral("gone"));
    ASSERT_EQ(watcher.Watch(gone), FolderWatcher::WatchResult::Watched);
    EXPECT_EQ(watcher.ReferenceCount(gone), 2);
    spy.clear();
    MakeFile(QStringLiteral("gone/new.jpg"), "x");
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(Reports(spy).front().first, gone.NativePath());
    watcher.Unwatch(gone);
    watcher.Unwatch(gone);
    EXPECT_EQ(watcher.ReferenceCount(gone), 0);
    EXPECT_FALSE(watcher.IsWatched(gone));
}

// A reference that wants names only is not told of files rewritten or given new attributes, unless
// another reference on the folder wants them; a control folder watched for everything shows that
// the watcher read the kernel's events of the step (both are queued before the watcher reads).
TEST_F(FolderWatcherTest, NamesOnlyReferencesHearNoContentChanges) {
    using E = FolderWatcher::WatchEvents;
    const FolderItem names = MakeFolder(QStringLiteral("names"));
    const FolderItem control = MakeFolder(QStringLiteral("control"));
    MakeFile(QStringLiteral("names/old.jpg"), "x");
    MakeFile(QStringLiteral("control/old.jpg"), "x");
    ASSERT_EQ(watcher.Watch(names, E::Names), FolderWatcher::WatchResult::Watched);
    ASSERT_EQ(watcher.Watch(control, E::All), FolderWatcher::WatchResult::Watched);
    const auto rewrite = [this](const char* relative) {
        QFile f(Path(QString::fromLatin1(relative)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new");
    };

    const Case cases[] = {
        {"a file rewritten and its permissions changed",
         [&] {
             rewrite("names/old.jpg");
             QFile::setPermissions(Path(QStringLiteral("names/old.jpg")), QFile::ReadOwner);
             rewrite("control/old.jpg");
         },
         {{control.NativePath(), false}}},
        {"a file made", [&] { MakeFile(QStringLiteral("names/made.jpg"), "x"); }, {{names.NativePath(), true}}},
        {"a file renamed",
         [&] { QFile::rename(Path(QStringLiteral("names/made.jpg")), Path(QStringLiteral("names/renamed.jpg"))); },
         {{names.NativePath(), true}}},
        {"a file removed",
         [&] { QFile::remove(Path(QStringLiteral("names/renamed.jpg"))); },
         {{names.NativePath(), true}}},
        {"a reference for everything joins: the same watch hears contents",
         [&] {
             ASSERT_EQ(watcher.Watch(names, E::All), FolderWatcher::WatchResult::Watched);
             rewrite("names/made-later.jpg");
         },
         {{names.NativePath(), true}}},
        {"while it stays, a rewrite alone is heard", [&] { rewrite("names/made-later.jpg"); },
         {{names.NativePath(), false}}},
        {"it leaves: contents are not heard again",
         [&] {
             watcher.Unwatch(names, E::All);
             rewrite("names/made-later.jpg");
             rewrite("control/old.jpg");
         },
         {{control.NativePath(), false}}},
        {"the names reference still hears names", [&] { MakeFolder(QStringLiteral("names/sub")); },
         {{names.NativePath(), true}}},
    };
    RunCases(cases);
    EXPECT_EQ(watcher.ReferenceCount(names), 1);
    EXPECT_EQ(watcher.WatchedCount(), 2);
    watcher.Unwatch(names, E::Names);
    EXPECT_FALSE(watcher.IsWatched(names));
}

TEST(FolderWatcherSharedTest, OneWatcherForTheProgram) {
    EXPECT_EQ(&FolderWatcher::Shared(), &FolderWatcher::Shared());
    EXPECT_EQ(FolderWatcher::Shared().MaxFolders(), FolderWatcher::kDefaultMaxFolders);
}

}  // namespace
