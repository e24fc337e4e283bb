// Imaging's functions from eight threads at once, some of them cancelled while they run (the
// thread sanitizer watches the pools and the cancel flags), and the trimming of the workspaces
// the decodes leave, on the injectable clock.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "ImagingFixtures.h"
#include "framework/Clock.h"
#include "imaging/Imaging.h"
#include "imaging/Workspaces.h"

namespace imagingthreads {

using namespace imagingfixtures;
using Imaging::Status;

TEST(ImagingThreads, EightThreadsWithCancelsAgreeWithOneThread) {
    const std::vector<Case> cases = Pictures();
    std::vector<Imaging::Decoded> serial;
    for (const Case& c : cases) serial.push_back(Imaging::Full(c.bytes, Imaging::Request{}, DecodeLimits{}));
    // A larger progressive file, so that cancels land while a decode runs.
    const QByteArray large = Jpeg(Quadrants().scaled(1600, 1200), JpegKind::Progressive);
    std::atomic<bool> cancel{false};
    std::atomic<int> mismatches{0}, canceled{0}, finished{0};
    // The rounds meet before the last one, once thread 0 has set the flag: every large decode of
    // the last round starts cancelled; those of the second may be stopped while they run.
    std::barrier meet(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (size_t i = 0; i < cases.size(); ++i) {
                    const Imaging::Decoded d = Imaging::Full(cases[i].bytes, Imaging::Request{}, DecodeLimits{});
                    if (d.status != serial[i].status || d.image != serial[i].image) ++mismatches;
                    Imaging::Request reduced;
                    reduced.box = QSize(16 + t, 16);
                    if (Imaging::Reduced(cases[i].bytes, reduced, DecodeLimits{}).status != Status::Ok) ++mismatches;
                    if (Imaging::Header(cases[i].bytes, DecodeLimits{}).status != Status::Ok) ++mismatches;
                }
                // Odd threads decode the large file under the shared flag, which thread 0 sets.
                if (t % 2 == 1) {
                    const Status s = Imaging::Full(large, Imaging::Request{}, DecodeLimits{DecodeLimits::kDefaultMaxPixels, &cancel}).status;
                    if (s == Status::Canceled) ++canceled;
                    else if (s == Status::Ok) ++finished;
                    else ++mismatches;
                }
                if (t == 0 && round == 1) cancel.store(true);
                if (round == 1) meet.arrive_and_wait();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(canceled.load() + finished.load(), 12);
    // Every decode started after the flag was set stopped.
    EXPECT_GE(canceled.load(), 4);
}

TEST(ImagingWorkspaces, IdleWorkspacesAreTrimmedToOneAfterAFewSeconds) {
    ScopedFakeClock clock;
    const QByteArray progressive = Jpeg(Quadrants().scaled(800, 600), JpegKind::Progressive);
    // Decodes on four threads at once leave a workspace each.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) (void)Imaging::Full(progressive, Imaging::Request{}, DecodeLimits{});
        });
    for (std::thread& t : threads) t.join();
    const Workspaces::Kept busy = Workspaces::Count();
    EXPECT_GE(busy.arenas, 1u);

    clock.Advance(Workspaces::kIdleMicros - 1);
    EXPECT_FALSE(Workspaces::TrimIfIdle()) << "not idle long enough";
    EXPECT_EQ(Workspaces::Count().arenas, busy.arenas);

    clock.Advance(1);
    EXPECT_TRUE(Workspaces::TrimIfIdle());
    const Workspaces::Kept idle = Workspaces::Count();
    EXPECT_LE(idle.arenas, 1u);
    EXPECT_LE(idle.previewSets, 1u);
    EXPECT_LE(idle.pixelBuffers, 1);
    EXPECT_LE(idle.byteScratch, 1u);
    EXPECT_LE(idle.largeScratch, 1u);
    EXPECT_FALSE(Workspaces::TrimIfIdle()) << "trimmed once per idle spell";

    // A new decode starts a new spell; the one kept workspace serves it.
    (void)Imaging::Full(progressive, Imaging::Request{}, DecodeLimits{});
    EXPECT_EQ(Workspaces::Count().arenas, 1u);
    EXPECT_FALSE(Workspaces::TrimIfIdle());
    clock.Advance(Workspaces::kIdleMicros);
    EXPECT_TRUE(Workspaces::TrimIfIdle());
}

// The trimming thread is joined when stopped (the application's end) and may start again.
TEST(ImagingWorkspaces, TheTrimmingThreadStopsAndStartsAgain) {
    EXPECT_FALSE(Workspaces::Trimming());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Workspaces::StartTrimming();
        Workspaces::StartTrimming();  // once
        EXPECT_TRUE(Workspaces::Trimming());
        Workspaces::StopTrimming();
        EXPECT_FALSE(Workspaces::Trimming());
        Workspaces::StopTrimming();  // nothing left to stop
    }
}

}  // namespace imagingthreads
