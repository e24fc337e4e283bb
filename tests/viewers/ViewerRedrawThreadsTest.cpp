// Redraw from worker threads: handed to the main thread, coalesced to at most one state change
// per pass of the event loop, ignored once the viewer closed. Run under the thread sanitizer too.
#include <QCoreApplication>
#include <QTest>

#include <thread>

#include "ViewersTestSupport.h"

namespace {

class ViewerRedrawThreadsTest : public ::testing::Test {
protected:
    ViewerSandbox box;
    ScopedRecordingWindows windows;
};

// Runs the workers, each calling the work `calls` times, while the main thread turns the event
// loop; answers the most state changes the window saw in one pass.
int runWorkersPumping(int workers, int calls, const std::function<void(int)>& work, const int& changes) {
    std::atomic<int> running{workers};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < calls; ++i) work(w * calls + i);
            running.fetch_sub(1);
        });
    int most = 0;
    const auto pass = [&] {
        const int before = changes;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        most = std::max(most, changes - before);
    };
    while (running.load() > 0) pass();
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 3; ++i) pass();
    return most;
}

// Turns the event loop until the window's state changes stop for three turns of 20 ms; answers
// the count then.
int settle(const RecordingViewerWindow& window) {
    int settled = window.statusChanges;
    for (int quiet = 0, tries = 0; quiet < 3 && tries < 100; ++tries) {
        QTest::qWait(20);
        quiet = window.statusChanges == settled ? quiet + 1 : 0;
        settled = window.statusChanges;
    }
    return settled;
}

TEST_F(ViewerRedrawThreadsTest, EightWorkersRedrawTenThousandTimesEach) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("w"), 3)));
    RecordingViewerWindow* window = ScopedRecordingWindows::Of(viewer);
    ASSERT_TRUE(window);
    // The viewer's own thumbnail loading redraws on its own; it settles first, so that each pass
    // below sees only the workers' calls.
    settle(*window);
    const int before = window->statusChanges;
    const int most = runWorkersPumping(
        8, 10000, [&](int i) { viewer->Redraw(i % 1000 == 0); }, window->statusChanges);
    EXPECT_LE(most, 1);
    EXPECT_GE(window->statusChanges, before + 1);
    EXPECT_LT(window->statusChanges - before, 80000);
    EXPECT_GE(window->redraws, 1);
    EXPECT_FALSE(window->offMainThread);
    // Nothing is left on its way: the handed-over calls settle (the viewer's own thumbnail
    // loading may still bring a redraw just after the workers end).
    const int settled = settle(*window);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->statusChanges, settled);
}

TEST_F(ViewerRedrawThreadsTest, AViewerClosedMeanwhileIgnoresTheHandedOverCalls) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("c"), 1)));
    auto changes = std::make_shared<int>(0);
    ScopedRecordingWindows::Of(viewer)->onStatus = [changes] { ++*changes; };
    std::atomic<bool> go{true};
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&] {
            while (go.load()) viewer->Redraw(true);
        });
    QCoreApplication::processEvents();
    viewer->Close();
    const int atClose = *changes;
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    go.store(false);
    for (std::thread& t : threads) t.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(*changes, atClose);
    EXPECT_TRUE(viewer->IsClosed());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
}

}  // namespace
