// The folder window's moving rules on their own: the wheel's bounds and the scroll bar's rows for
// grids and the single picture, and the shared key repeat filter on a fake microsecond clock
// (held keys, slow handlers, letter case, another key, a handler that raises).
#include "folderwindow/FolderWindowKeyFilter.h"
#include "folderwindow/FolderWindowScroll.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "framework/Clock.h"
#include "support/ScopedReset.h"

namespace {

// Feeds plain numbers to static functions, so no window is needed. The wheel results rest on the
// bound that LastRow gives. The key tests go through the fixture's At, which sets the fake clock
// and then offers a key to the filter. The filter keeps its last key and time between calls, so
// the order of calls within a test matters.
struct WheelCase {
    const char* what;
    int32_t count, columns, rows, firstIndex, deltaY, expected;
};

TEST(FolderWindowScrollTest, WheelMovesWholeRowsWithinTheLastRow) {
    // The bound is LastRow times the columns: 100 items in 10 columns and 5 rows give row 6, so 50
    // + 3 * 10 = 80 is cut to 60. The floor of 0 wins over the bound: 30 items give row -1, yet 0
    // is expected.
    const WheelCase cases[] = {
        {"down to the bound, one empty row below the last items", 100, 10, 5, 50, 3, 60},
        {"up past the top", 100, 10, 5, 50, -7, 0},
        {"bound when the count does not fill the last row", 95, 10, 5, 50, 3, 50},
        {"far down stops at the bound", 95, 10, 5, 0, 1000, 50},
        {"everything fits: bound below 0", 30, 10, 5, 20, 1, 0},
        {"everything fits, upwards", 30, 10, 5, 0, -1, 0},
        {"offset within the row is kept", 100, 10, 5, 7, 1, 17},
        {"offset kept upwards", 100, 10, 5, 57, -1, 47},
        {"offset lost at the bound", 100, 10, 5, 57, 1, 60},
        {"single picture ends on the last item", 3, 1, 1, 2, 1, 2},
        {"single picture up past the first", 3, 1, 1, 2, -5, 0},
        {"single picture one step", 3, 1, 1, 0, 1, 1},
        {"one column, several rows keeps the empty row", 10, 1, 4, 0, 100, 7},
        {"no columns counts as one", 10, 0, 4, 0, 100, 7},
        {"empty folder", 0, 10, 5, 0, 3, 0},
        {"huge turn does not overflow", 100, 10, 5, 50, 2000000000, 60},
        {"huge turn up does not overflow", 100, 10, 5, 50, -2000000000, 0},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The call takes its numbers in another order than the struct lists them; all are int32_t,
        // so a swap would compile unnoticed.
        EXPECT_EQ(FolderWindowScroll::WheelFirstIndex(c.firstIndex, c.deltaY, c.count, c.columns, c.rows), c.expected);
    }
}

TEST(FolderWindowScrollTest, LastRowAndRowOf) {
    EXPECT_EQ(FolderWindowScroll::LastRow(100, 10, 5), 6);
    EXPECT_EQ(FolderWindowScroll::LastRow(95, 10, 5), 5);
    EXPECT_EQ(FolderWindowScroll::LastRow(30, 10, 5), -1);
    // A single picture has no empty place after the end: the bound is the last index, 3 - 1 = 2.
    EXPECT_EQ(FolderWindowScroll::LastRow(3, 1, 1), 2);
    EXPECT_EQ(FolderWindowScroll::LastRow(0, 1, 1), -1);

    EXPECT_EQ(FolderWindowScroll::RowOf(37, 10), 3);
    EXPECT_EQ(FolderWindowScroll::RowOf(40, 10), 4);
    EXPECT_EQ(FolderWindowScroll::RowOf(9, 10), 0);
    // Zero columns count as one, which also avoids a division by zero.
    EXPECT_EQ(FolderWindowScroll::RowOf(5, 0), 5);
}

// The filter on a fake clock starting far from 0, with a fresh record.
class FolderWindowKeyFilterTest : public ::testing::Test {
protected:
    // Passes the key at the time (µs after the start); true when it reached the handler.
    bool At(int64_t us, const QString& key, int64_t handlingUs = 0) {
        clock.Set(kStart + us);
        return FolderWindowKeyFilter::Pass(key, [this, handlingUs]() {
            ++sent;
            // Moving the clock inside the handler plays a slow one; the filter sees the later time
            // when the call returns.
            clock.Advance(handlingUs);
        });
    }

    static constexpr int64_t kStart = 5'000'000'000;
    ScopedFakeClock clock{kStart};
    int sent = 0;

    ScopedReset<&FolderWindowKeyFilter::Reset> freshRecord;
};

TEST_F(FolderWindowKeyFilterTest, SameKeyWithin60MsIsDropped) {
    EXPECT_TRUE(At(0, QStringLiteral("a")));
    EXPECT_FALSE(At(59'999, QStringLiteral("a")));
    // The record holds the clock's own microseconds, so the start value is compared undivided.
    EXPECT_EQ(FolderWindowKeyFilter::LastTimeMs(), double(kStart)) << "a dropped key changes nothing";
    EXPECT_TRUE(At(60'000, QStringLiteral("a")));
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(FolderWindowKeyFilter::LastKey(), QStringLiteral("a"));
    EXPECT_EQ(FolderWindowKeyFilter::LastTimeMs(), double(kStart + 60'000));
}

TEST_F(FolderWindowKeyFilterTest, HeldKeyEvery25MsPassesAt0_75_150) {
    std::vector<int64_t> passed;
    // The record moves only when a key passes: 25 and 50 are too close to 0, 75 passes, then 100
    // and 125 are too close to 75.
    for (int64_t ms = 0; ms <= 175; ms += 25)
        if (At(ms * 1000, QString(QChar(char16_t(31))))) passed.push_back(ms);
    EXPECT_EQ(passed, (std::vector<int64_t>{0, 75, 150}));
}

TEST_F(FolderWindowKeyFilterTest, GapCountsFromTheEndOfTheHandling) {
    // The handler takes 100 ms; a repeat 30 ms after it ended is still a repeat.
    EXPECT_TRUE(At(0, QStringLiteral("x"), 100'000));
    EXPECT_EQ(FolderWindowKeyFilter::LastTimeMs(), double(kStart + 100'000));
    // 130 - 100 = 30 ms is too short; counted from the start of the handling, 130 ms would have
    // passed.
    EXPECT_FALSE(At(130'000, QStringLiteral("x")));
    EXPECT_TRUE(At(160'000, QStringLiteral("x")));
}

TEST_F(FolderWindowKeyFilterTest, CaseIgnoredButAnotherKeyAlwaysPasses) {
    EXPECT_TRUE(At(0, QStringLiteral("a")));
    EXPECT_FALSE(At(10'000, QStringLiteral("A")));
    EXPECT_TRUE(At(20'000, QStringLiteral("b")));
    // Only the latest key is remembered, so "b" in between lets "a" through 30 ms after its last
    // pass.
    EXPECT_TRUE(At(30'000, QStringLiteral("a")));
    EXPECT_EQ(sent, 3);
}

TEST_F(FolderWindowKeyFilterTest, RaisingHandlerLeavesTheRecord) {
    EXPECT_TRUE(At(0, QStringLiteral("a")));
    clock.Set(kStart + 100'000);
    EXPECT_THROW(FolderWindowKeyFilter::Pass(QStringLiteral("b"), []() { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(FolderWindowKeyFilter::LastKey(), QStringLiteral("a"));
    EXPECT_EQ(FolderWindowKeyFilter::LastTimeMs(), double(kStart));
    // Just 1 µs after the failed try: had the failure been recorded, this key would be dropped.
    EXPECT_TRUE(At(100'001, QStringLiteral("b"))) << "a key that failed is not a repeat";
}

}  // namespace
