// Previews from several workers at once, for the same and different files, while the main thread
// asks too (and draws icons). Run under -fsanitize=thread as well.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <vector>

#include "ThumbnailFiles.h"
#include "framework/FolderItem.h"
#include "imaging/Thumbnailer.h"
#include "imaging/DecodeMemoryGate.h"
#include "support/Sandbox.h"

namespace {

using namespace ThumbnailFiles;

void expectQuadrants(const QImage& img) {
    const int l = img.width() / 8, r = img.width() - 1 - l, t = img.height() / 8, b = img.height() - 1 - t;
    EXPECT_TRUE(Near(img.pixel(l, t), kA));
    EXPECT_TRUE(Near(img.pixel(r, t), kB));
    EXPECT_TRUE(Near(img.pixel(l, b), kC));
    EXPECT_TRUE(Near(img.pixel(r, b), kD));
}

TEST(ThumbnailerThreads, WorkersAndMainThreadAgreeWithSerialResults) {
    QTemporaryDir dir;
    const std::vector<FolderItem> files = {
        Write(dir, "baseline.jpg", JpegBytes(QuadrantPicture(1600, 1200), false)),
        Write(dir, "progressive.jpg", JpegBytes(QuadrantPicture(2400, 1600), true)),
        Write(dir, "thumb.jpg", JpegWithExif(QuadrantPicture(1200, 900), 6, QuadrantPicture(320, 240))),
        Write(dir, "picture.png", PngBytes(QuadrantPicture(900, 600))),
        Write(dir, "cut.jpg", JpegBytes(QuadrantPicture(800, 600), false).left(5000)),  // decoded part, grey rest
        Write(dir, "text.jpg", QByteArray("not a picture at all\n")),                   // no preview
    };
    std::vector<QImage> expected;
    for (const FolderItem& f : files) expected.push_back(Thumbnailer::Preview(f, 128, 128, true));
    ASSERT_TRUE(expected.back().isNull());
    for (size_t i = 0; i + 1 < expected.size(); ++i) ASSERT_FALSE(expected[i].isNull()) << i;

    constexpr int kWorkers = 4;
    constexpr int kRounds = 6;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round) {
                // Worker 0 and 1 ask the same file at the same step; the others walk the files
                // from different places.
                const size_t i = size_t(w < 2 ? round : round + w) % files.size();
                if (Thumbnailer::Preview(files[i], 128, 128, true) != expected[i]) ++mismatches;
            }
        });
    }
    // The main thread draws the same items meanwhile.
    int mainMismatches = 0;
    for (int round = 0; round < kRounds; ++round) {
        const size_t i = size_t(round) % files.size();
        if (Thumbnailer::Preview(files[i], 128, 128, true) != expected[i]) ++mainMismatches;
        EXPECT_FALSE(Thumbnailer::Icon(files[i], 32).isNull());
    }
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(mainMismatches, 0);
}

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// Qt's smooth scaling hands the rows of larger pictures to Qt's own thread pool, where workers
// making previews on every core would queue on each other: previews scale on the calling thread.
TEST(ThumbnailerThreads, PreviewWorkStaysOnTheCallingThread) {
    const Sandbox box;
    const std::vector<FolderItem> files = {
        box.MakeFile("picture.png", PngBytes(QuadrantPicture(1200, 900))),
        box.MakeFile("progressive.jpg", JpegBytes(QuadrantPicture(4000, 3000), true)),
        box.MakeFile("baseline.jpg", JpegBytes(QuadrantPicture(4000, 3000), false)),
    };
    for (const FolderItem& f : files) {
        const int before = threadCount();
        const QImage preview = Thumbnailer::Preview(f, 256, 256, false);
        ASSERT_EQ(preview.size(), QSize(256, 192)) << f.NativePath().toStdString();
        expectQuadrants(preview);
        EXPECT_EQ(threadCount(), before) << f.NativePath().toStdString();
    }
}

TEST(DecodeMemoryGate, HoldsTheSumWithinBudget) {
    DecodeMemoryGate gate(100);
    std::atomic<bool> overBudget{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                DecodeMemoryGate::Ticket ticket(gate, 40);
                if (gate.Held() > 100) overBudget = true;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(overBudget.load());
    EXPECT_LE(gate.PeakHeld(), 80);  // two shares of 40 fit, a third never does
    EXPECT_EQ(gate.Held(), 0);

    // A share above the whole budget is granted while nobody else holds one.
    { DecodeMemoryGate::Ticket big(gate, 150); EXPECT_EQ(gate.Held(), 150); }
    EXPECT_EQ(gate.Held(), 0);
    gate.SetBudget(0);
    EXPECT_EQ(gate.Budget(), 1);
}

TEST(DecodeMemoryGate, WaiterProceedsOnRelease) {
    DecodeMemoryGate gate(100);
    gate.Acquire(80);
    std::atomic<bool> granted{false};
    std::thread waiter([&] {
        gate.Acquire(50);
        granted = true;
        EXPECT_LE(gate.Held(), 100);
        gate.Release(50);
    });
    // The waiter cannot pass while 80 are held: whatever the timing, it is not granted yet.
    EXPECT_FALSE(granted.load());
    gate.Release(80);
    waiter.join();
    EXPECT_TRUE(granted.load());
    EXPECT_EQ(gate.PeakHeld(), 80);
}

}  // namespace
