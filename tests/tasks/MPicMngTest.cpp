/*
 * Checks the picture makers of MPicMng against its running totals of live pictures and their
 * bytes. The totals are shared by the whole process, so tests read them first, make pictures
 * inside an inner scope or in threads, and compare again once the shared pointers are gone. In
 * debug mode a registry holds pictures too, so releasing the last outside pointer no longer lowers
 * the totals until a collection runs. The fixture for that mode switches it off again afterwards,
 * which the other tests depend on.
 */
#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ErrorTestSupport.h"
#include "tasks/MPicMng.h"
#include "tasks/MPicture.h"

namespace {

// A matching line adds one however often it contains the text, and its level is ignored.
int CountLines(const SyslogCapture& capture, const QString& text) {
    int n = 0;
    for (const auto& [level, line] : capture.Lines()) n += line.contains(text);
    return n;
}

const QString kDepthLine = QStringLiteral("[err] sender=MPicture,msg=Depth < 32");

// For made pictures, memSize is width * height * depth / 8 with no row padding: 10 x 10 at 24 bits
// gives 300. Rows with made set to false leave it 0, and the test does not read it.
struct NewCase {
    int width, height, depth;
    bool made;
    int64_t memSize;
    bool logsDepth;
};

class MPicNewTest : public ::testing::TestWithParam<NewCase> {};

TEST_P(MPicNewTest, CountsWhileAliveAndLogsLowDepths) {
    const NewCase c = GetParam();
    // The capture has to exist before the picture is made, or a line logged during creation would
    // be missed.
    SyslogCapture syslog;
    const int64_t size0 = MPicMng::TotalPictureMemorySize();
    const int64_t count0 = MPicMng::TotalPictureCount();
    {
        const std::shared_ptr<MPicture> picture = MPicMng::NewMPicture(c.width, c.height, c.depth);
        // Checked before the branch on made, so refused sizes are covered too: depth 0 is below
        // 32, yet it must be refused without logging the line.
        EXPECT_EQ(CountLines(syslog, kDepthLine), c.logsDepth ? 1 : 0);
        if (!c.made) {
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0);
            EXPECT_EQ(MPicMng::TotalPictureCount(), count0);
            return;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->MemSize(), c.memSize);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        EXPECT_EQ(picture->ClassName(), QStringLiteral("MPicture"));
        EXPECT_GT(picture->ObjectNumber(), 0);
        EXPECT_EQ(picture->Image().pixel(0, 0), 0xFFFFFFFFu) << "a new picture starts white";
        EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0 + c.memSize);
        EXPECT_EQ(MPicMng::TotalPictureCount(), count0 + 1);
    }
    // The scope above has released the only pointer, so both totals must be back at their starting
    // values.
    EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0);
    EXPECT_EQ(MPicMng::TotalPictureCount(), count0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MPicNewTest,
                         ::testing::Values(NewCase{0, 10, 32, false, 0, false}, NewCase{10, 0, 32, false, 0, false},
                                           NewCase{10, 10, 0, false, 0, false},
                                           NewCase{-5, 10, 32, false, 0, false},
                                           NewCase{10, 10, 24, true, 300, true}, NewCase{10, 10, 8, true, 100, true},
                                           NewCase{10, 10, 16, true, 200, true},
                                           NewCase{10, 10, 32, true, 400, false},
                                           NewCase{3, 1, 32, true, 12, false}));

TEST(MPicByteSize, FullProductWithoutWrap) {
    // The result fits in 32 bits but the bit count on the way does not: 8192 * 8192 * 32 is 2^31,
    // one more than a signed 32-bit integer holds.
    EXPECT_EQ(MPicture::ByteSize(8192, 8192, 32), 268'435'456);
    EXPECT_EQ(MPicture::ByteSize(50'000, 50'000, 32), 10'000'000'000);
    // 46'341 is the smallest side whose square (2'147'488'281) passes the signed 32-bit maximum of
    // 2'147'483'647.
    EXPECT_EQ(MPicture::ByteSize(46'341, 46'341, 8), int64_t(46'341) * 46'341);
}

TEST(MPicNew, ImpossibleSizeAnswersNullAndCountsNothing) {
    const int64_t size0 = MPicMng::TotalPictureMemorySize();
    // At four bytes a pixel this is 1.6e19 bytes, beyond even int64_t (about 9.2e18), so the size
    // must be refused and not wrapped to something that looks usable.
    EXPECT_EQ(MPicMng::NewMPicture(2'000'000'000, 2'000'000'000, 32), nullptr);
    EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0);
}

// A picture its maker fills itself: counted like any other, from a pooled buffer when large, and
// nothing for a side below 1 or a size no memory holds.
TEST(MPicNew, UnfilledPicturesAreCountedLikeFilledOnes) {
    const struct {
        int width, height;
        bool made;
    } cases[] = {{3, 2, true}, {1200, 1000, true}, {0, 5, false}, {5, -1, false}, {2'000'000'000, 2'000'000'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const int64_t size0 = MPicMng::TotalPictureMemorySize();
        const int64_t count0 = MPicMng::TotalPictureCount();
        {
            const std::shared_ptr<MPicture> picture = MPicMng::NewMPictureUnfilled(c.width, c.height);
            if (!c.made) {
                EXPECT_EQ(picture, nullptr);
                EXPECT_EQ(MPicMng::TotalPictureCount(), count0);
                continue;
            }
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->Width(), c.width);
            EXPECT_EQ(picture->Height(), c.height);
            EXPECT_EQ(picture->Image().format(), QImage::Format_ARGB32);
            EXPECT_FALSE(picture->HasMask());
            // ARGB32 takes four bytes a pixel: 24 for 3 x 2 and 4'800'000 for 1200 x 1000.
            EXPECT_EQ(picture->MemSize(), int64_t(c.width) * c.height * 4);
            EXPECT_GT(picture->ObjectNumber(), 0);
            EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0 + picture->MemSize());
            EXPECT_EQ(MPicMng::TotalPictureCount(), count0 + 1);
            // Its pixels are the maker's to write.
            picture->Image().setPixel(c.width - 1, c.height - 1, 0xFF102030u);
            EXPECT_EQ(picture->Image().pixel(c.width - 1, c.height - 1), 0xFF102030u);
        }
        EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0);
        EXPECT_EQ(MPicMng::TotalPictureCount(), count0);
    }
}

// Asked for a mask, the unfilled picture has one of its size, laid out as a plain Grayscale8
// image's rows (odd widths padded to 32 bits), pooled when large, and counted no differently.
TEST(MPicNew, UnfilledPicturesCanHaveAnUnfilledMask) {
    const struct {
        // Widths 3, 1 and 2001 need row padding (2001 becomes 2004 bytes a line), while 4096 is
        // already a multiple of four.
        int width, height;
    } cases[] = {{3, 2}, {1, 1}, {2001, 3001}, {4096, 1100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const int64_t size0 = MPicMng::TotalPictureMemorySize();
        {
            const std::shared_ptr<MPicture> picture = MPicMng::NewMPictureUnfilled(c.width, c.height, true);
            ASSERT_NE(picture, nullptr);
            ASSERT_TRUE(picture->HasMask());
            QImage& mask = picture->Mask(false)->Image();
            EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
            EXPECT_EQ(mask.size(), QSize(c.width, c.height));
            EXPECT_EQ(mask.bytesPerLine(), QImage(c.width, 1, QImage::Format_Grayscale8).bytesPerLine());
            // The mask's bytes are left out of the size: 3 x 2 stays at 24 with a mask.
            EXPECT_EQ(picture->MemSize(), int64_t(c.width) * c.height * 4);
            EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0 + picture->MemSize());
            // Every level is the maker's to write, the last of the last row too, and the pixels are
            // a plane of their own.
            for (int y = 0; y < c.height; ++y) std::memset(mask.scanLine(y), y & 255, size_t(c.width));
            // Filled after the mask was written, so that the next check would notice if the two
            // shared memory.
            picture->Image().fill(0xFF000000u);
            EXPECT_EQ(mask.constScanLine(c.height - 1)[c.width - 1], (c.height - 1) & 255);
            // The mask level is the inverse of alpha. With 3001 rows the last level is 3000 & 255
            // = 184, which gives alpha 71.
            EXPECT_EQ(picture->ToQImageWithAlpha().pixel(c.width - 1, c.height - 1) >> 24, 255u - ((c.height - 1) & 255));
        }
        EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0);
    }
}

class MPicDebugTest : public ::testing::Test {
protected:
    void SetUp() override { MPicMng::SetDebugMode(true); }
    void TearDown() override {
        MPicMng::SetDebugMode(false);
        // The test body's own pointers are gone by now, so this collection can release what the
        // registry still holds from it.
        MPicMng::Debug_GC();
    }
};

TEST_F(MPicDebugTest, RegistryKeepsPicturesUntilTheNextCollection) {
    // Clears entries left by earlier work. Otherwise the collection further down could remove more
    // than the one picture dropped here and upset the counts.
    MPicMng::Debug_GC();
    const int32_t entries0 = MPicMng::Debug_Count();
    const int64_t size0 = MPicMng::TotalPictureMemorySize();
    std::shared_ptr<MPicture> kept = MPicMng::NewMPicture(4, 4, 32);
    std::shared_ptr<MPicture> dropped = MPicMng::NewMPicture(8, 8, 32);
    ASSERT_TRUE(kept && dropped);
    // Saved now because the pointer is reset before the number is looked up again.
    const int32_t droppedNumber = dropped->ObjectNumber();
    ASSERT_EQ(MPicMng::Debug_Count(), entries0 + 2);
    // New entries go at the end, so the old count is the index of the first picture made here.
    EXPECT_EQ(MPicMng::Debug_GetIDAtIndex(entries0), kept->ObjectNumber()) << "registration order";
    EXPECT_EQ(MPicMng::Debug_GetAtIndex(entries0 + 1), dropped);
    EXPECT_EQ(MPicMng::Debug_GetByID(droppedNumber), dropped);

    dropped.reset();
    EXPECT_EQ(MPicMng::Debug_Count(), entries0 + 2) << "still held by the registry";
    // 4 * 4 * 4 = 64 bytes for the kept picture and 8 * 8 * 4 = 256 for the dropped one, which
    // still counts while the registry holds it.
    EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0 + 64 + 256);
    MPicMng::Debug_GC();
    EXPECT_EQ(MPicMng::Debug_Count(), entries0 + 1);
    EXPECT_EQ(MPicMng::Debug_GetByID(droppedNumber), nullptr);
    EXPECT_EQ(MPicMng::Debug_GetByID(kept->ObjectNumber()), kept);
    EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0 + 64);

    // Out of range and unknown numbers.
    EXPECT_EQ(MPicMng::Debug_GetAtIndex(-1), nullptr);
    EXPECT_EQ(MPicMng::Debug_GetAtIndex(MPicMng::Debug_Count()), nullptr);
    // 0 cannot be mistaken for a real number, since pictures get numbers above 0.
    EXPECT_EQ(MPicMng::Debug_GetIDAtIndex(MPicMng::Debug_Count()), 0);
    EXPECT_EQ(MPicMng::Debug_GetByID(-7), nullptr);
}

TEST_F(MPicDebugTest, CollectionTimerTicksEveryFiveSecondsAndStopsOutsideDebugMode) {
    auto picture = MPicMng::NewMPicture(2, 2, 32);
    ASSERT_NE(picture, nullptr);
    QCoreApplication::sendPostedEvents();  // the timer is made on the main thread
    ASSERT_TRUE(MPicMng::Debug_TimerIsActive());
    const int32_t entries = MPicMng::Debug_Count();
    picture.reset();
    // Called by hand, so the test does not wait for the timer. The registry is the picture's last
    // holder here, hence exactly one entry less.
    MPicMng::Debug_TimerAction();  // a tick in debug mode collects and keeps running
    EXPECT_EQ(MPicMng::Debug_Count(), entries - 1);
    EXPECT_TRUE(MPicMng::Debug_TimerIsActive());
    MPicMng::SetDebugMode(false);
    // The tick that finds debug mode off is the one after which the timer must have stopped.
    MPicMng::Debug_TimerAction();
    EXPECT_FALSE(MPicMng::Debug_TimerIsActive());
}

// Relies on debug mode being off, since the registry would otherwise hold pictures beyond the join
// and the totals would not return to their start.
TEST(MPicThreads, TotalsStayExactUnderConcurrentMakers) {
    const int64_t size0 = MPicMng::TotalPictureMemorySize();
    const int64_t count0 = MPicMng::TotalPictureCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<std::shared_ptr<MPicture>> held;
            for (int i = 0; i < 200; ++i) {
                // Widths run from 1 to 7, so sizes vary from 12 to 84 bytes and a lost update is
                // unlikely to cancel out.
                held.push_back(MPicMng::NewMPicture(1 + (i + t) % 7, 3, 32));
                // Keeps at most five pictures between rounds, so that releases in one thread
                // overlap with creations in another.
                if (held.size() > 5) held.erase(held.begin());
            }
        });
    }
    // Each thread's vector is destroyed as its function returns, so after the joins no picture
    // made here is alive and the totals can be read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(MPicMng::TotalPictureMemorySize(), size0);
    EXPECT_EQ(MPicMng::TotalPictureCount(), count0);
}

}  // namespace
