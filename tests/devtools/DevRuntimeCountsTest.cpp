// The registry over the program's own classes: files and folders count under their own names,
// and worker threads make and drop objects while the monitor reads the registry.
#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "devtools/WinMemChecker.h"
#include "framework/Runtime.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraPickUpFolder.h"

namespace {
// Counts are read by class name and compared with a baseline taken at the start of each test,
// since the process may already hold live objects of the same class.
int64_t LiveOf(const char* name) { return Runtime::CountOf(QString::fromLatin1(name)); }
}  // namespace

TEST(RuntimeCounts, ThreeFilesRaiseTheirRowByThreeAndDroppingThemRestoresIt) {
    const int64_t files = LiveOf("TavraFile"), objects = LiveOf("Object"), total = Runtime::ObjectCount();
    {
        // The braces copy pointers, not files, so exactly three new files live until the inner
        // scope ends.
        std::vector<TavraFilePtr> three{TavraFile::New(), TavraFile::New(), TavraFile::New()};
        EXPECT_EQ(LiveOf("TavraFile") - files, 3);
        EXPECT_EQ(LiveOf("Object"), objects);  // a file counts as a file only
        // Only a lower bound: the total spans more classes than this one.
        EXPECT_GE(Runtime::ObjectCount() - total, 3);
    }
    EXPECT_EQ(LiveOf("TavraFile"), files);
    EXPECT_EQ(LiveOf("Object"), objects);
}

TEST(RuntimeCounts, AFolderKindCountsOnceUnderItsOwnName) {
    struct Row {
        const char* name;
        std::function<std::shared_ptr<TavraFile>()> make;
    };
    const std::vector<Row> rows = {
        {"TavraFolder", [] { return TavraFolder::New(); }},
        {"TavraPickUpFolder", [] { return std::make_shared<TavraPickUpFolder>(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int64_t own = LiveOf(row.name), file = LiveOf("TavraFile"), folder = LiveOf("TavraFolder");
        std::shared_ptr<TavraFile> made = row.make();
        EXPECT_EQ(LiveOf(row.name) - own, 1);
        EXPECT_EQ(LiveOf("TavraFile"), file);
        // For the TavraFolder row this would read the count that has just risen by 1, so only the
        // other kind has to leave it alone.
        if (QLatin1String(row.name) != QLatin1String("TavraFolder")) {
            EXPECT_EQ(LiveOf("TavraFolder"), folder);
        }
        // Drops the only owner before the count is read again; otherwise the object would live to
        // the end of the pass.
        made.reset();
        EXPECT_EQ(LiveOf(row.name), own);
    }
}

TEST(RuntimeCounts, EightThreadsMakeAndDropObjectsWhileTheMonitorUpdates) {
    WinMemChecker* monitor = WinMemChecker::Instance();
    const int64_t files = LiveOf("TavraFile");
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    // Each worker makes 40 batches of 50, so 8 threads make 16,000 files. In even rounds the batch
    // dies at the end of the round, on the thread that made it.
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            for (int round = 0; round < 40; ++round) {
                std::vector<TavraFilePtr> batch;
                for (int i = 0; i < 50; ++i) batch.push_back(TavraFile::New());
                // Dropped on another thread than the one that made them half of the time.
                if (round % 2) {
                    // The move leaves the worker without references, so the files die in the inner
                    // thread, and the join ends that before the next round begins.
                    std::thread([b = std::move(batch)]() mutable { b.clear(); }).join();
                }
            }
            done.fetch_add(1);
        });
    // The main thread polls the counter instead of joining at once, because a join would block it
    // and no update would overlap the workers.
    while (done.load() < 8) {
        monitor->Update();
        QCoreApplication::processEvents();
    }
    stop = true;
    for (std::thread& w : workers) w.join();
    monitor->Update();
    EXPECT_EQ(LiveOf("TavraFile"), files);
    EXPECT_GT(monitor->UpdateCount, 1);
    monitor->close();
}
