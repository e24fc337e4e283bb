/*
 * Checks the framework's text and rounding helpers by comparing them with fixed results. Three of
 * the suites are tables: pattern formatting and reading a leading number run as parameterized
 * tests, one test per row, while rounding, saturation and number-to-text loop over local arrays.
 * The rows pin the edges where a plain printf or cast would differ: halves, negative values that
 * round to zero, non-finite numbers, incomplete exponents and the limits of the integer types. No
 * state is shared between cases, so a row can be added or removed alone.
 */
#include "framework/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
struct FormatCase {
    double number;
    const char* pattern;
    const char* expected;
};

class FormatPattern : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatPattern, GivesTheFrameworkText) {
    const FormatCase& c = GetParam();
    // Both texts are decoded as UTF-8, so a row may hold characters beyond ASCII; the streamed
    // message names the number and pattern because the test's own name carries only the row's
    // index.
    EXPECT_EQ(Format(c.number, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
        << c.number << " with \"" << c.pattern << "\"";
}

// Two rows depend on how doubles are stored. The literal 9007199254740993.0 is 2^53 + 1, which no
// double can hold, so it is already ...992 before Format sees it. For 0.49999999999999994, adding
// 0.5 gives exactly 1.0 in double arithmetic, so rounding by floor(x + 0.5) would print 1 where 0
// is expected.
const FormatCase kFormatCases[] = {
    // Required digits: the log's time column.
    {3723456.7, "000000000", "003723457"},
    {0, "000000000", "000000000"},
    {12, "000000000", "000000012"},
    {1234567890123.0, "000000000", "1234567890123"},
    {5, "0000", "0005"},
    // One decimal, optional integer digits: size texts.
    {1, "####.0", "1.0"},
    {1024, "####.0", "1024.0"},
    {1.5, "####.0", "1.5"},
    {123456, "####.0", "123456.0"},
    {0.04, "####.0", ".0"},
    {0.05, "####.0", ".1"},
    // Grouping with two required decimals.
    {1500.25, "##,###,###.00", "1,500.25"},
    {12345678.9, "##,###,###.00", "12,345,678.90"},
    {999, "##,###,###.00", "999.00"},
    {1234567890.5, "##,###,###.00", "1,234,567,890.50"},
    // Literal text after the number.
    {12.5, "#####.0ms", "12.5ms"},
    {0.25, "#####.0ms", ".3ms"},
    // Negative numbers: sign before the digits, none when the value rounds to zero.
    {-5, "0000", "-0005"},
    {-1500.25, "##,###,###.00", "-1,500.25"},
    {-0.04, "#.0", ".0"},
    {-12.5, "#####.0ms", "-12.5ms"},
    // Rounding half away from zero, also for values just below a half.
    {0.5, "0", "1"},
    {1.5, "0", "2"},
    {2.5, "0", "3"},
    {-2.5, "0", "-3"},
    {0.49999999999999994, "0", "0"},
    {0.125, "0.00", "0.13"},
    {9007199254740993.0, "0", "9007199254740992"},
    // An integer part of 0 under optional digits prints nothing.
    {0.5, "#.0", ".5"},
    {0.5, "0.0", "0.5"},
    // Optional decimals drop trailing zeros.
    {1.5, "###.##", "1.5"},
    {2, "###.##", "2."},
    // Explicit signs.
    {5, "+0000", "+0005"},
    {-5, "+0000", "-0005"},
    {7, "+###", "+7"},
    // Percent multiplies by 100.
    {0.256, "##0.0%", "25.6%"},
    // Escapes make pattern characters literal.
    {5, "\\#0", "#5"},
    {5, "0\\%", "5%"},
    {5, "0\\;x", "5;x"},
    // Sections: positive; negative; zero.
    {5, "0;(0);zero", "5"},
    {-5, "0;(0);zero", "(5)"},
    {0, "0;(0);zero", "zero"},
    {-5, "0;(0)", "(5)"},
    {0, "0;(0)", "0"},
    // Thread numbers in log texts.
    {0, "##########", ""},
    {140234, "##########", "140234"},
};

INSTANTIATE_TEST_SUITE_P(Table, FormatPattern, ::testing::ValuesIn(kFormatCases));

// The pattern "0.0" leaves no trace in these texts: NaN and the infinities bypass digits and
// decimals.
TEST(Format, NonFiniteNumbersHaveFixedTexts) {
    EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN(), "0.0"), QStringLiteral("NAN"));
    EXPECT_EQ(Format(std::numeric_limits<double>::infinity(), "0.0"), QStringLiteral("INF"));
    EXPECT_EQ(Format(-std::numeric_limits<double>::infinity(), "0.0"), QStringLiteral("-INF"));
}

struct ValCase {
    const char* text;
    double expected;
};

class ValText : public ::testing::TestWithParam<ValCase> {};

TEST_P(ValText, ReadsTheLeadingNumber) {
    const ValCase& c = GetParam();
    // Tolerates a few units in the last place, so a fraction such as 0.015 need not be built to
    // the exact bit.
    EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.expected) << "\"" << c.text << "\"";
}

// Reading stops at the first character that does not fit, and what was read so far counts: "&b102"
// takes the binary digits 10 and gives 2, "1,000" gives 1, and "2e+" gives 2 because an exponent
// without digits is dropped. Full-width digits do not count as digits, so "3１" gives 3 and "1e３"
// gives 1.
const ValCase kValCases[] = {
    {"12abc", 12},      {" 3.5", 3.5},      {"\t-2.25x", -2.25}, {"&hFF", 255},      {"&Hff", 255},
    {"&o17", 15},       {"&b101", 5},       {"&b102", 2},        {"&hG", 0},         {"1e3", 1000},
    {"1.5E-2", 0.015},  {"2e", 2},          {"2e+", 2},          {"abc", 0},         {"", 0},
    {"   ", 0},         {".5", 0.5},        {"-.5", -0.5},       {"+7", 7},          {"1.", 1},
    {"-", 0},           {"1,000", 1},       {"１２", 0},          {"3１", 3},          {"1e３", 1},
};

INSTANTIATE_TEST_SUITE_P(Table, ValText, ::testing::ValuesIn(kValCases));

// Doubles are written with at most seven significant digits: 1234567.8 becomes 1234568, while
// 12345678.0 needs eight and turns into 1.234568e+7. The exponent has no padding zero, and
// negative zero loses its sign.
TEST(Str, WritesNumbersAsTheFrameworkDoes) {
    const struct {
        double number;
        const char* expected;
    } cases[] = {
        {1.5, "1.5"},         {1234567.8, "1234568"}, {12345678.0, "1.234568e+7"}, {0.1, "0.1"},
        {-2.25, "-2.25"},     {0, "0"},               {-0.0, "0"},                  {1e-5, "1e-5"},
        {1234567, "1234567"}, {100, "100"},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(c.number), QString::fromLatin1(c.expected)) << c.number;
    EXPECT_EQ(Str(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
}

// Integers must not pass through the double version: 9007199254740993 would come out as ...992,
// and 12345678 as 1.234568e+7.
TEST(Str, WritesIntegersInFull) {
    EXPECT_EQ(Str(int64_t(9007199254740993)), QStringLiteral("9007199254740993"));
    EXPECT_EQ(Str(int64_t(-12345678901)), QStringLiteral("-12345678901"));
    EXPECT_EQ(Str(int32_t(12345678)), QStringLiteral("12345678"));
    EXPECT_EQ(Str(INT32_MIN), QStringLiteral("-2147483648"));
}

TEST(Round, RoundsHalfAwayFromZero) {
    const struct {
        double in;
        double out;
    } cases[] = {{0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {2.4999, 2}, {0.49999999999999994, 0}, {-7, -7}};
    for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

// Values beyond the range stop at the nearest limit and NaN gives 0; a bare cast of such doubles
// is undefined in C++. The lower limit is spelled -2147483647 - 1 because 2147483648 does not fit
// a 32-bit int before the minus is applied.
TEST(SaturatedInt32, DropsTheFractionAndHoldsTheLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        int32_t out;
    } cases[] = {{1.9, 1},           {-1.9, -1},          {2147483647.0, 2147483647}, {2147483648.5, 2147483647},
                 {1e300, 2147483647}, {inf, 2147483647},  {-2147483648.0, -2147483647 - 1},
                 {-1e300, -2147483647 - 1}, {-inf, -2147483647 - 1}, {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(SaturatedInt32(c.in), c.out) << c.in;
}
}  // namespace
