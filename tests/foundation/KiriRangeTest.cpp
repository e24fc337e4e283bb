/*
 * Checks an inclusive integer range whose length is derived from its two ends, so length = end -
 * start + 1. Ranges are built from a start and length pair or from two ends, then read back,
 * resized, compared, cloned and tested for containment. Nothing is clamped or reordered: empty,
 * negative and inverted ranges are legal values, and the arithmetic wraps at 32 bits.
 */
#include "foundation/KiriRange.h"
#include "framework/Variant.h"

#include <gtest/gtest.h>
#include <climits>

TEST(KiriRange, FromCoodinatesRange) {
    struct Case {
        int32_t start, length;
        int32_t wantStart, wantEnd;
        QString text;
    };
    // The end is start + length - 1, so 3 and 5 give 7. In the last row the end wraps to
    // INT32_MIN, and reading the length wraps back to 2.
    const std::vector<Case> cases = {
        {3, 5, 3, 7, "[Range start=3 ,end=7]"},
        {0, 0, 0, -1, "[Range start=0 ,end=-1]"},  // no panel shown: an empty range
        {10, 1, 10, 10, "[Range start=10 ,end=10]"},
        {-4, 2, -4, -3, "[Range start=-4 ,end=-3]"},
        {5, -2, 5, 2, "[Range start=5 ,end=2]"},
        {INT32_MAX, 2, INT32_MAX, INT32_MIN, "[Range start=2147483647 ,end=-2147483648]"},
    };
    for (const Case& c : cases) {
        Coodinates::sRange in;
        in.Start = c.start;
        in.Length = c.length;
        const KiriRange r(in);
        EXPECT_EQ(r.StartPos, c.wantStart);
        EXPECT_EQ(r.EndPos, c.wantEnd);
        EXPECT_EQ(r.Length(), c.length);
        EXPECT_EQ(r.Range(), in);
        EXPECT_EQ(r.ToString(), c.text);
    }
}

TEST(KiriRange, LengthReadsAndMovesTheEnd) {
    KiriRange r(5, 9);
    EXPECT_EQ(r.Length(), 5);
    // Only the end moves: 5 + 0 - 1 = 4, one before the start, which is how an empty range looks.
    r.SetLength(0);
    EXPECT_EQ(r.StartPos, 5);
    EXPECT_EQ(r.EndPos, 4);
    r.SetLength(3);
    EXPECT_EQ(r.EndPos, 7);
    r.SetLength(-2);
    EXPECT_EQ(r.EndPos, 2);
    EXPECT_EQ(r.Length(), -2);

    // The ends are taken as they come, and sums wrap.
    const KiriRange inverted(9, 1);
    EXPECT_EQ(inverted.Length(), -7);
    // The true span is 2^32 positions, which wraps to 0 and so reads like an empty range.
    EXPECT_EQ(KiriRange(INT32_MIN, INT32_MAX).Length(), 0);
    // A default range is not empty: it covers the single position 0.
    EXPECT_EQ(KiriRange().Length(), 1);
    EXPECT_EQ(KiriRange().ToString(), QStringLiteral("[Range start=0 ,end=0]"));
}

TEST(KiriRange, Content) {
    struct Case {
        int32_t s, e, os, oe;
        bool want;
    };
    // Both ends must lie within the outer range, edges included. The last row is an empty range,
    // whose end of -1 lies below the outer start yet still counts as contained.
    const std::vector<Case> cases = {
        {0, 10, 2, 5, true},  {0, 10, 0, 10, true}, {2, 5, 0, 10, false},
        {0, 10, -1, 5, false}, {0, 10, 5, 11, false}, {0, 10, 10, 10, true},
        {0, 10, 0, -1, true},
    };
    for (const Case& c : cases) {
        const KiriRange r(c.s, c.e);
        const KiriRange other(c.os, c.oe);
        EXPECT_EQ(r.Content(&other), c.want)
            << r.ToString().toStdString() << " contains " << other.ToString().toStdString();
    }
    EXPECT_TRUE(KiriRange(2, 5).Content(nullptr));
}

TEST(KiriRange, EqualsAndClone) {
    const auto r = std::make_shared<KiriRange>(2, 8);
    EXPECT_FALSE(r->Equals(nullptr));
    EXPECT_TRUE(r->Equals(r.get()));
    const KiriRange same(2, 8);
    EXPECT_TRUE(r->Equals(&same));
    const KiriRange otherStart(3, 8);
    const KiriRange otherEnd(2, 9);
    EXPECT_FALSE(r->Equals(&otherStart));
    EXPECT_FALSE(r->Equals(&otherEnd));

    const auto clone = r->Clone();
    ASSERT_NE(clone, r);
    EXPECT_TRUE(r->Equals(clone.get()));
    EXPECT_TRUE(clone->Equals(r.get()));
    // Changing both ends of the clone must leave the source at 2 to 8.
    clone->StartPos = 0;
    clone->SetLength(1);
    EXPECT_EQ(r->StartPos, 2);
    EXPECT_EQ(r->EndPos, 8);
    EXPECT_FALSE(r->Equals(clone.get()));

    const Variant v(r);
    EXPECT_EQ(v.ObjectAs<KiriRange>()->ClassName(), QStringLiteral("KiriRange"));
}
