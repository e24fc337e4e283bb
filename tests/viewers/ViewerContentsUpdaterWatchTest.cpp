// The contents updater's watch of the shown folder: a change reported by the program's watcher
// kicks the updater (period 1 ms), so the next firing re-lists; a folder the watcher refuses
// keeps the time test alone; the watch follows the shown folder and is given back at the end.
#include <QSignalSpy>

#include "ViewerContentsUpdaterSupport.h"
#include "platform/FolderWatcher.h"

#include "model/TavraFolder.h"

namespace {

constexpr int kQuietPeriodMs = 600'000;

class ViewerContentsUpdaterWatchTest : public ContentsUpdaterFixture {
protected:
    ~ViewerContentsUpdaterWatchTest() override { FolderWatcher::Shared().SetMaxFolders(m_previousCap); }

    static int32_t References(const FolderItem& folder) { return FolderWatcher::Shared().ReferenceCount(folder); }
    // Whether the last batch has a task for that item number.
    bool BatchHas(int32_t number) const {
        for (const ViewerContentsUpdater::BatchEntry& e : updater->LastBatch())
            if (e.number == number) return true;
        return false;
    }

    int32_t m_previousCap = FolderWatcher::Shared().MaxFolders();
};

TEST_F(ViewerContentsUpdaterWatchTest, AddedFileIsListedAtTheFiringAfterTheWatchersSignal) {
    OpenOn(box.FolderOf("pics", 3), 1, 10);
    Settle();
    const FolderItem shown = box.Item(QStringLiteral("pics"));
    ASSERT_EQ(updater->WatchedFolderPath(), shown.NativePathBytes());
    EXPECT_TRUE(FolderWatcher::Shared().IsWatched(shown));
    // Idle: without the watch the file would wait for the 500 ms time test.
    ASSERT_EQ(updater->Period(), 500);
    // Longer still, so that no firing of the timer can come between while the loop waits.
    updater->SetPeriod(kQuietPeriodMs);

    QSignalSpy changed(&FolderWatcher::Shared(), &FolderWatcher::FolderChanged);
    box.MakeFile(QStringLiteral("pics/f004.txt"), "x");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(updater->Period(), 1);

    updater->Fire();
    EXPECT_EQ(viewer->Folder()->Count(), 4);
    EXPECT_EQ(VcuRows().value(0), QStringLiteral("StartUpdate"));
    EXPECT_TRUE(BatchHas(4));
}

TEST_F(ViewerContentsUpdaterWatchTest, ChangesOfOtherFoldersDoNotKick) {
    OpenOn(box.FolderOf("pics", 2), 1, 10);
    // Another folder watched by someone else, and one whose name differs only in letter case.
    box.FolderOf("other", 1);
    box.FolderOf("Pics", 1);
    const FolderItem other = box.Item(QStringLiteral("other"));
    const FolderItem upper = box.Item(QStringLiteral("Pics"));
    ASSERT_EQ(FolderWatcher::Shared().Watch(other), FolderWatcher::WatchResult::Watched);
    ASSERT_EQ(FolderWatcher::Shared().Watch(upper), FolderWatcher::WatchResult::Watched);
    Settle();
    ASSERT_EQ(updater->Period(), 500);
    updater->SetPeriod(kQuietPeriodMs);

    QSignalSpy changed(&FolderWatcher::Shared(), &FolderWatcher::FolderChanged);
    box.MakeFile(QStringLiteral("other/new.txt"), "x");
    box.MakeFile(QStringLiteral("Pics/new.txt"), "x");
    ASSERT_TRUE(changed.wait(5000));
    while (changed.count() < 2 && changed.wait(5000)) {
    }
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(updater->Period(), kQuietPeriodMs);
    FolderWatcher::Shared().Unwatch(other);
    FolderWatcher::Shared().Unwatch(upper);
}

TEST_F(ViewerContentsUpdaterWatchTest, RefusedFolderKeepsTheTimeTest) {
    // The cap reached before the updater asks: it holds no watch and is not kicked, but the time
    // test of its next firing still finds the new file.
    FolderWatcher::Shared().SetMaxFolders(FolderWatcher::Shared().WatchedCount());
    OpenOn(box.FolderOf("pics", 3), 1, 10);
    Settle();
    const FolderItem shown = box.Item(QStringLiteral("pics"));
    EXPECT_TRUE(updater->WatchedFolderPath().isEmpty());
    EXPECT_EQ(References(shown), 0);
    box.MakeFile(QStringLiteral("pics/f004.txt"), "x");
    updater->Fire();
    EXPECT_EQ(viewer->Folder()->Count(), 4);
    EXPECT_TRUE(BatchHas(4));

    // A watch come free is taken at a later firing.
    WaitForLoader();
    FolderWatcher::Shared().SetMaxFolders(m_previousCap);
    updater->Fire();
    EXPECT_EQ(updater->WatchedFolderPath(), shown.NativePathBytes());
    EXPECT_EQ(References(shown), 1);
}

TEST_F(ViewerContentsUpdaterWatchTest, WatchFollowsTheShownFolderAndIsGivenBack) {
    OpenOn(box.FolderOf("pics", 2), 1, 10);
    Settle();
    const FolderItem first = box.Item(QStringLiteral("pics"));
    ASSERT_EQ(References(first), 1);

    ASSERT_TRUE(viewer->Open(box.FolderOf("more", 2)));
    updater->Fire();
    const FolderItem second = box.Item(QStringLiteral("more"));
    EXPECT_EQ(References(first), 0);
    EXPECT_FALSE(FolderWatcher::Shared().IsWatched(first));
    EXPECT_EQ(References(second), 1);
    EXPECT_EQ(updater->WatchedFolderPath(), second.NativePathBytes());

    // Closed viewer: the next firing lets go of everything, the watch included.
    WaitForLoader();
    viewer->Close();
    updater->Fire();
    EXPECT_TRUE(updater->IsStopped());
    EXPECT_EQ(References(second), 0);
    EXPECT_TRUE(updater->WatchedFolderPath().isEmpty());
}

TEST_F(ViewerContentsUpdaterWatchTest, DestroyedUpdaterGivesItsWatchBack) {
    OpenOn(box.FolderOf("pics", 2), 1, 10);
    Settle();
    const FolderItem shown = box.Item(QStringLiteral("pics"));
    ASSERT_EQ(References(shown), 1);
    WaitForLoader();
    updater.reset();
    EXPECT_EQ(References(shown), 0);
}

}  // namespace
