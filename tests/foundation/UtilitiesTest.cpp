/*
 * Free-standing helpers for clamping numbers, filling text templates, comparing and normalising
 * strings, and copying arrays are checked here, mostly through tables of input and expected
 * answer. The tables concentrate on the limits: crossed bounds, extreme integers, placeholders
 * without a text, and text in composed or decomposed form. The array test uses a small mutable
 * object to show what a copy shares with its source.
 */
#include "foundation/ArrayUtil.h"
#include "foundation/Math.h"
#include "foundation/StringUtil.h"
#include "framework/Variant.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {
struct BetweenCase {
    int32_t value, low, high, answer;
};

TEST(Math, BetweenClampsInclusiveAndCrossedBoundsAnswerLow) {
    // The smallest int32_t is written as -2147483647 - 1 because 2147483648 does not fit an int
    // and the minus sign is applied only afterwards.
    const BetweenCase cases[] = {
        {5, 0, 10, 5},
        {-3, 0, 10, 0},
        {12, 0, 10, 10},
        {0, 0, 10, 0},
        {10, 0, 10, 10},
        {5, 8, 2, 8},
        {0, 0, -1, 0},  // an index into an empty list
        {2147483647, 0, 2147483647, 2147483647},
        {-2147483647 - 1, -2147483647 - 1, 0, -2147483647 - 1},
        {-2147483647 - 1, 0, 2147483647, 0},
        {2147483647, -2147483647 - 1, -1, -1},
    };
    for (const BetweenCase& c : cases) {
        // With crossed bounds the low one wins: 5 between 8 and 2 is both below low and above
        // high, and the answer is 8. An empty list's range of 0 to -1 therefore gives 0, which
        // callers still may not use as an index.
        EXPECT_EQ(Math::Between(c.value, c.low, c.high), c.answer) << c.value << " " << c.low << " " << c.high;
        EXPECT_EQ(Math::BetweenInt(c.value, c.low, c.high), c.answer) << c.value << " " << c.low << " " << c.high;
        // A double holds each int32_t exactly, so the same table serves here without tolerance.
        EXPECT_EQ(Math::BetweenDbl(c.value, c.low, c.high), double(c.answer));
    }
    EXPECT_EQ(Math::BetweenDbl(0.25, 0.5, 1.5), 0.5);
    EXPECT_EQ(Math::BetweenDbl(1.25, 0.5, 1.5), 1.25);
    EXPECT_EQ(Math::BetweenDbl(std::numeric_limits<double>::infinity(), 0.5, 1.5), 1.5);
    // NaN is neither below nor above a bound, yet it must not pass through: the answer is the low
    // bound.
    EXPECT_EQ(Math::BetweenDbl(std::nan(""), 0.5, 1.5), 0.5);
    EXPECT_EQ(Math::INTMAX(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Math::INTMIN(), std::numeric_limits<int32_t>::min());
}

struct FillCase {
    const char* templ;
    QStringList texts;
    const char* answer;
};

TEST(StringUtil, FillStringReplacesEachPlaceholderOnceInOnePass) {
    // The tenth text is "J", so a %10 wrongly read as %1 followed by a zero would show up as "a0".
    const QStringList ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "J"};
    // Only the first occurrence of a placeholder is replaced, and its whole number is read, so %10
    // is never taken for %1. Numbers with a leading zero, a bare percent sign, or a number too
    // large for an integer stay as they are.
    const FillCase cases[] = {
        {"%1に変換...", {"JPEG"}, "JPEGに変換..."},
        {"%1 and %1", {"x"}, "x and %1"},
        {"%1-%2", {"a", "b"}, "a-b"},
        {"%2-%1", {"a", "b"}, "b-a"},
        {"%10|%1", ten, "J|a"},
        {"%1|%10", ten, "a|J"},
        {"%10", {"a"}, "%10"},                // "%1" does not match the start of "%10"
        {"%1 %2", {"%2", "B"}, "%2 B"},        // inserted text is not searched again
        {"%1", {"%1"}, "%1"},
        {"%3 stays", {"a", "b"}, "%3 stays"},  // a placeholder without a text
        {"no placeholder", {"a"}, "no placeholder"},
        {"100% %1%", {"sure"}, "100% sure%"},
        {"%01 %0 %", {"a"}, "%01 %0 %"},
        {"%99999999999999999999 %1", {"a"}, "%99999999999999999999 a"},
        {"", {"a"}, ""},
        {"%1%2", {"", "b"}, "b"},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(FillString(QString::fromUtf8(c.templ), c.texts), QString::fromUtf8(c.answer)) << c.templ;
    // Without texts the template comes back unchanged.
    EXPECT_EQ(FillString(QStringLiteral("keep %1")), QStringLiteral("keep %1"));
    EXPECT_EQ(FillString(QStringLiteral("%1に変換..."), QStringLiteral("PNG")), QStringLiteral("PNGに変換..."));
    // Texts can also be passed as separate arguments, mixing plain literals and QStrings; their
    // position gives the number, whatever order the template uses.
    EXPECT_EQ(FillString(QStringLiteral("%2/%1"), "a", QStringLiteral("b")), QStringLiteral("b/a"));
}

TEST(StringUtil, EqualsIgnoresLetterCaseAndNormalizingJoinsForms) {
    EXPECT_TRUE(Equals(QStringLiteral("Photo.JPG"), QStringLiteral("photo.jpg")));
    EXPECT_TRUE(Equals(QString(), QString()));
    EXPECT_FALSE(Equals(QStringLiteral("photo"), QStringLiteral("photos")));
    // Ignoring case does not extend to the voiced mark: these are two different letters.
    EXPECT_FALSE(Equals(QStringLiteral("ガ"), QStringLiteral("カ")));

    // "ガ" precomposed and as カ + combining voiced mark (as Mac file names store it).
    const QString composed = QString::fromUtf8("ガゾウ.jpg");
    const QString decomposed = QString::fromUtf8("\xE3\x82\xAB\xE3\x82\x99\xE3\x82\xBD\xE3\x82\x99\xE3\x82\xA6.jpg");
    // Guards the test itself: if both literals were the same sequence, the checks below would
    // prove nothing.
    ASSERT_NE(composed, decomposed);
    EXPECT_EQ(StringUtil::NormalizeUTF8String(decomposed), composed);
    // Text already in composed form is unchanged, so normalising twice does no harm.
    EXPECT_EQ(StringUtil::NormalizeUTF8String(composed), composed);
    // Prefix searches work once both sides are normalised; the raw decomposed name would not start
    // with the composed prefix.
    EXPECT_TRUE(StringUtil::NormalizeUTF8String(decomposed).startsWith(StringUtil::NormalizeUTF8String(QString::fromUtf8("ガゾウ"))));
}

struct Box : Object {
    int value = 0;
};

TEST(ArrayUtil, CopySharesObjectsButNotTheArray) {
    std::vector<std::shared_ptr<Box>> source{std::make_shared<Box>(), std::make_shared<Box>()};
    // The target starts with three elements of its own, so it has to shrink to the two of the
    // source, not just have its front overwritten.
    std::vector<std::shared_ptr<Box>> copy{std::make_shared<Box>(), std::make_shared<Box>(), std::make_shared<Box>()};
    ArrayUtil::ArrayCopy(source, copy);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], source[0]);
    EXPECT_EQ(copy[1], source[1]);
    copy[0]->value = 7;  // a shared object shows through both
    EXPECT_EQ(source[0]->value, 7);
    copy[1] = std::make_shared<Box>();  // replacing an element of the copy leaves the source
    EXPECT_NE(source[1], copy[1]);

    // Source and target are the same vector here, so clearing the target before reading the source
    // would lose both elements.
    ArrayUtil::ArrayCopy(source, source);
    EXPECT_EQ(source.size(), 2u);

    std::vector<Variant> values{Variant(1), Variant(QStringLiteral("x"))};
    // An empty source empties the target.
    ArrayUtil::ArrayCopy(std::vector<Variant>{}, values);
    EXPECT_TRUE(values.empty());
}
}  // namespace
