/*
 * Small conversions to and from text are checked here: byte counts with a unit, booleans, and
 * exceptions. The size cases run as a parameterised suite, and the other tests cover number
 * patterns supplied by the caller and input that must be refused.
 */
#include "foundation/TypeExchanger.h"
#include "framework/Exceptions.h"

#include <gtest/gtest.h>

using namespace TypeExchanger;

namespace {
struct SizeCase {
    int32_t bytes;
    const char* answer;
};

class SizeText : public ::testing::TestWithParam<SizeCase> {};

// A larger unit starts only above its limit, not at it: 1024 is still "1024.0Byte" and 1025
// becomes "1.0KB". Negative counts exceed no limit and stay in bytes, and 0 is shown as a dash.
TEST_P(SizeText, PicksTheUnitByStrictComparison) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(TCast_MakeSizeStr(c.bytes), QString::fromUtf8(c.answer)) << c.bytes;
    // Passing this pattern must give the same text as leaving it out; the dash for 0 appears in
    // both forms.
    EXPECT_EQ(TCast_MakeSizeStr(c.bytes, QStringLiteral("####.0")), QString::fromUtf8(c.answer)) << c.bytes;
}

INSTANTIATE_TEST_SUITE_P(TypeExchanger, SizeText,
                         ::testing::Values(SizeCase{0, "-"}, SizeCase{1, "1.0Byte"}, SizeCase{1024, "1024.0Byte"},
                                           SizeCase{1025, "1.0KB"}, SizeCase{1536, "1.5KB"},
                                           SizeCase{1048576, "1024.0KB"}, SizeCase{1048577, "1.0MB"},
                                           SizeCase{1073741824, "1024.0MB"}, SizeCase{1073741825, "1.0GB"},
                                           SizeCase{-5, "-5.0Byte"}, SizeCase{-2000, "-2000.0Byte"},
                                           SizeCase{2147483647, "2.0GB"}));

TEST(TypeExchanger, SizeTextFollowsTheCallersPattern) {
    EXPECT_EQ(TCast_MakeSizeStr(1536, QStringLiteral("0.00")), QStringLiteral("1.50KB"));
    // The pattern applies after the division by the unit: 3.5 MB without decimals rounds to 4, and
    // 12345 bytes are about 12.06 KB, leaving nothing for the thousands separator to group.
    EXPECT_EQ(TCast_MakeSizeStr(3 * 1024 * 1024 + 512 * 1024, QStringLiteral("#")), QStringLiteral("4MB"));
    EXPECT_EQ(TCast_MakeSizeStr(12345, QStringLiteral("#,###")), QStringLiteral("12KB"));
}

TEST(TypeExchanger, BooleanTexts) {
    EXPECT_EQ(TCast_ChangeBoolToStr(true), QStringLiteral("True"));
    EXPECT_EQ(TCast_ChangeBoolToStr(false), QStringLiteral("False"));
    for (const char* t : {"True", "TRUE", "true", "tRuE"}) EXPECT_TRUE(TCast_ChangeStrToBool(QString::fromUtf8(t))) << t;
    // Only the word itself counts, in whatever letter case. Surrounding spaces are not trimmed,
    // and other usual spellings such as "1" or "yes" are false.
    for (const char* t : {"1", "yes", "", "False", "true ", " true", "truex"})
        EXPECT_FALSE(TCast_ChangeStrToBool(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(TCast_ChangeStrToBool(TCast_ChangeBoolToStr(true)));
    EXPECT_FALSE(TCast_ChangeStrToBool(TCast_ChangeBoolToStr(false)));
}

TEST(TypeExchanger, ExceptionTextIsItsMessage) {
    // A null exception gives empty text, the same answer as an exception without a message.
    EXPECT_EQ(TCast_ChangeExToStr(nullptr), QString());
    const NilObjectException nil(QStringLiteral("オブジェクトがありません"));
    EXPECT_EQ(TCast_ChangeExToStr(&nil), QStringLiteral("オブジェクトがありません"));
    const RuntimeException empty;
    EXPECT_EQ(TCast_ChangeExToStr(&empty), QString());
}
}  // namespace
