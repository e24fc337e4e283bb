/*
 * Pins down how a mouse-down point and its time are turned into double-click, drag, move and
 * spring decisions, with a fake clock in place of real waiting. Each test creates the clock before
 * the ClickInfo, then advances it and asks about a new pointer position. The double-click and drag
 * queries work on a const object and leave the point alone, whereas the move and spring queries
 * may shift it, so in those tests the order of calls matters. Distances are in pixels and times in
 * microseconds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "framework/Clock.h"
#include "model/ClickInfo.h"

namespace {

struct ClickCase {
    int32_t dx, dy;
    int64_t elapsedUs;
    bool expected;
};

TEST(ClickInfo, DoubleClickNeedsBothAxesWithinOnePixelAndLessThanThreeTenthsOfASecond) {
    // The time limit is exclusive: 299999 still counts and 300000 does not. Distance is judged per
    // axis, so (1,1) passes although its diagonal is longer than one pixel.
    const std::vector<ClickCase> cases = {
        {0, 0, 0, true},        {1, 1, 299999, true},   {-1, -1, 299999, true}, {1, -1, 150000, true},
        {1, 1, 300000, false},  {0, 0, 300001, false},  {2, 0, 0, false},       {0, 2, 0, false},
        {-2, 0, 0, false},      {0, -2, 0, false},      {2, 2, 1, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "d=(" << c.dx << "," << c.dy << ") t=" << c.elapsedUs);
        ScopedFakeClock clock(5'000'000);
        const ClickInfo click(100, 200);
        clock.Advance(c.elapsedUs);
        EXPECT_EQ(click.IsDoubleClick(100 + c.dx, 200 + c.dy), c.expected);
        EXPECT_EQ(click.X(), 100);
        EXPECT_EQ(click.Y(), 200);
    }
}

TEST(ClickInfo, DragStartsAtThreePixelsOnOneAxisWhateverTheTime) {
    // An offset of (2,2) is neither a double-click nor a drag; the two limits leave a gap between
    // them.
    const std::vector<ClickCase> cases = {
        {2, 2, 0, false},   {-2, 2, 0, false}, {0, 0, 5'000'000, false}, {3, 0, 0, true},
        {0, -3, 0, true},   {-3, 0, 0, true},  {0, 3, 9'000'000, true},  {1, 40, 0, true},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "d=(" << c.dx << "," << c.dy << ")");
        ScopedFakeClock clock;
        const ClickInfo click(-5, -7);  // negative: a drag that left the control
        clock.Advance(c.elapsedUs);
        EXPECT_EQ(click.IsDrag(-5 + c.dx, -7 + c.dy), c.expected);
        EXPECT_EQ(click.X(), -5);
        EXPECT_EQ(click.Y(), -7);
    }
}

TEST(ClickInfo, FarApartPointsAtTheEndsOfTheRangeDoNotWrapRound) {
    ScopedFakeClock clock;
    // The distance between the ends is 4294967295, which wraps to -1 in 32 bits and would pass for
    // one pixel. The differences therefore need a wider type.
    const ClickInfo click(INT32_MIN, INT32_MAX);
    EXPECT_FALSE(click.IsDoubleClick(INT32_MAX, INT32_MAX));
    EXPECT_FALSE(click.IsDoubleClick(INT32_MIN, INT32_MIN));
    EXPECT_TRUE(click.IsDrag(INT32_MAX, INT32_MAX));
    EXPECT_TRUE(click.IsDrag(INT32_MIN, INT32_MIN));
    EXPECT_TRUE(click.IsDoubleClick(INT32_MIN + 1, INT32_MAX - 1));
}

TEST(ClickInfo, IsMovedMovesThePointButKeepsTheTime) {
    ScopedFakeClock clock;
    ClickInfo click(10, 10);
    EXPECT_FALSE(click.IsMoved(10, 10));
    EXPECT_EQ(click.X(), 10);

    clock.Advance(200000);
    // A true answer also stores the new point, which is why the same question is answered false
    // right after.
    EXPECT_TRUE(click.IsMoved(11, 10));
    EXPECT_EQ(click.X(), 11);
    EXPECT_EQ(click.Y(), 10);
    EXPECT_FALSE(click.IsMoved(11, 10));
    EXPECT_TRUE(click.IsMoved(11, -4));
    EXPECT_EQ(click.Y(), -4);

    // The double-click window still counts from the mouse-down, not from the move.
    EXPECT_TRUE(click.IsDoubleClick(11, -4));
    // This makes 300000 since the mouse-down; had the move restarted the time, it would be 100000
    // and still a double-click.
    clock.Advance(100000);
    EXPECT_FALSE(click.IsDoubleClick(11, -4));
}

TEST(ClickInfo, SpringOpensAfterMoreThanOneSecondAtRest) {
    ScopedFakeClock clock;
    ClickInfo click(50, 60);
    EXPECT_FALSE(click.IsSpring(50, 60));
    clock.Advance(999999);
    EXPECT_FALSE(click.IsSpring(51, 59));
    clock.Advance(1);  // exactly 1 s: not yet
    EXPECT_FALSE(click.IsSpring(50, 60));
    clock.Advance(1);
    EXPECT_TRUE(click.IsSpring(50, 60));
    clock.Advance(5'000'000);
    EXPECT_TRUE(click.IsSpring(49, 61));
    EXPECT_EQ(click.X(), 50);  // resting near the anchor leaves it where it was
    EXPECT_EQ(click.Y(), 60);

    // Two pixels away: the anchor moves there and the hold starts again.
    EXPECT_FALSE(click.IsSpring(52, 60));
    EXPECT_EQ(click.X(), 52);
    clock.Advance(1'000'000);
    EXPECT_FALSE(click.IsSpring(52, 60));
    clock.Advance(1);
    EXPECT_TRUE(click.IsSpring(53, 61));
}

TEST(ClickInfo, SpringAnchorMovesOnlyWhenThePointerLeavesItsNeighbourhood) {
    ScopedFakeClock clock;
    ClickInfo click(0, 0);
    clock.Advance(600000);
    EXPECT_FALSE(click.IsSpring(1, 0));  // one pixel of drift: same anchor
    EXPECT_EQ(click.X(), 0);
    clock.Advance(600000);
    EXPECT_TRUE(click.IsSpring(1, 1));  // 1.2 s since the mouse-down
    // The distance is taken from the anchor (0,0), not from the last position (1,1), so slow drift
    // adds up until it restarts the hold.
    EXPECT_FALSE(click.IsSpring(2, 1));  // two pixels from the anchor: restart
    EXPECT_EQ(click.X(), 2);
    EXPECT_EQ(click.Y(), 1);
    clock.Advance(600000);
    // One pixel from the new anchor, but just 0.6 s since the restart.
    EXPECT_FALSE(click.IsSpring(3, 1));
}

}  // namespace
