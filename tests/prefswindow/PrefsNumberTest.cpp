// The one conversion of typed numbers: the text's leading number, held within the Int32 range
// before it is made whole, then the caller's limits.
#include <gtest/gtest.h>

#include <limits>

#include "prefswindow/PrefsNumber.h"

namespace {

// The lower and upper limits differ by case because each field brings its own; the number is cut
// to a whole one towards zero.
TEST(PrefsNumber, TextsBecomeWholeNumbersWithinTheirLimits) {
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* text;
        double lower;
        double upper;
        int32_t expected;
    };
    // "abc" and "" count as 0 and are then raised to the lower limit 1. "12日" gives 12, as reading
    // stops at the first character that is no part of a number. "1e400" is beyond even a double,
    // yet ends at the upper limit.
    for (const Case c : {Case{"2", 1, 30, 2}, Case{"25", 1, 30, 25}, Case{"", 1, 30, 1}, Case{"50", 1, 30, 30},
                         Case{"2.9", 1, 30, 2}, Case{"0", 1, 10, 1}, Case{"11", 1, 10, 10}, Case{"abc", 1, 10, 1},
                         Case{"-3", 1, kMax, 1}, Case{"12日", 1, kMax, 12}, Case{"99999999999", kMin, kMax, 2147483647},
                         Case{"-99999999999", kMin, kMax, -2147483647 - 1}, Case{"1e400", 1, kMax, 2147483647}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrefsNumber::Limited(QString::fromUtf8(c.text), c.lower, c.upper), c.expected);
    }
}

TEST(PrefsNumber, KilobytesBeyondTheRangeStopAtItsLimit) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Scaling comes before the cut to a whole number: 1.5 * 1024 = 1536, where cutting first would
    // give 1024.
    for (const Case c : {Case{"3072", 3145728}, Case{"2", 2048}, Case{"", 0}, Case{"2097152", 2147483647},
                         Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}, Case{"1.5", 1536}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrefsNumber::Scaled(QString::fromUtf8(c.text), 1024), c.expected);
    }
    // NaN fails every comparison with a limit, and converting it to an integer is undefined in
    // C++, so it needs an answer of its own: 0.
    EXPECT_EQ(PrefsNumber::WholeInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(PrefsNumber::WholeInt32(-2.9), -2);
}

}  // namespace
