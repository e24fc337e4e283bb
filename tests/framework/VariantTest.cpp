/*
 * Pins down Variant's behaviour with tables of values: the type code of each kind, conversions
 * between kinds, sharing of objects, and equality. Conversions never fail loudly; a value that has
 * no meaning in the target kind gives a null, zero or invalid result. Equality compares numbers
 * across kinds but keeps text, booleans and null apart from numbers, and it must give the same
 * answer from both sides.
 */
#include "framework/Dictionary.h"
#include "framework/Variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
class Named : public Object {
public:
    // This name is also what StringValue gives for a Variant that holds the object.
    QString ClassName() const override { return QStringLiteral("Named"); }
};

TEST(Variant, KindsCarryTheFrameworkTypeCodes) {
    // The kind follows the C++ type, not the size of the value: uint64_t(5) becomes the 64-bit
    // kind 3 although 5 would fit in 32 bits, and uint32_t goes there because its upper half
    // exceeds int32_t.
    const struct {
        Variant value;
        int32_t type;
    } cases[] = {
        {Variant(), 0},
        {Variant(int32_t(7)), 2},
        {Variant(int64_t(7)), 3},
        {Variant(1.5f), 4},
        {Variant(1.5), 5},
        {Variant(QDateTime::fromMSecsSinceEpoch(0)), 7},
        {Variant("text"), 8},
        {Variant(QStringLiteral("テキスト")), 8},
        {Variant(std::make_shared<Named>()), 9},
        {Variant(true), 11},
        {Variant(RGB(1, 2, 3)), 16},
        {Variant(StructValue{QStringLiteral("Coodinates.sRect"), QByteArray(16, '\0')}), 36},
        // Other integer types choose a kind that holds them.
        {Variant(short(-3)), 2},
        {Variant(uint16_t(65535)), 2},
        {Variant(uint32_t(4000000000u)), 3},
        {Variant(static_cast<long long>(5)), 3},
        {Variant(uint64_t(5)), 3},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.VarType(), c.type) << c.value.StringValue().toStdString();
    EXPECT_TRUE(Variant().IsNull());
    EXPECT_TRUE(Variant(ObjectPtr()).IsNull()) << "a null object is nil";
    // Passing through 32 signed bits would have turned this into -294967296.
    EXPECT_EQ(Variant(uint32_t(4000000000u)).Int64Value(), 4000000000LL);
}

TEST(Variant, ConvertsBetweenKinds) {
    EXPECT_EQ(Variant(2.9).Int32Value(), 2) << "towards zero";
    EXPECT_EQ(Variant(-2.9).Int32Value(), -2);
    // Reading stops at the first character that is not part of the number.
    EXPECT_EQ(Variant("12abc").Int32Value(), 12);
    EXPECT_EQ(Variant("&hFF").Int32Value(), 255);
    EXPECT_DOUBLE_EQ(Variant(" 3.5").DoubleValue(), 3.5);
    // 1e30 is far above the 64-bit limit of about 9.2e18. A plain C++ cast is undefined there and
    // for NaN, so both results have to be chosen explicitly.
    EXPECT_EQ(Variant(1e30).Int64Value(), std::numeric_limits<int64_t>::max()) << "saturates";
    EXPECT_EQ(Variant(std::numeric_limits<double>::quiet_NaN()).Int64Value(), 0);
    EXPECT_DOUBLE_EQ(Variant(true).DoubleValue(), 1.0);

    EXPECT_TRUE(Variant("TRUE").BooleanValue());
    // Text is true only when it spells "true", in either case here; other words are false.
    EXPECT_FALSE(Variant("yes").BooleanValue());
    EXPECT_TRUE(Variant(int32_t(-1)).BooleanValue());
    EXPECT_FALSE(Variant(0.0).BooleanValue());

    EXPECT_EQ(Variant(true).StringValue(), QStringLiteral("True"));
    EXPECT_EQ(Variant(false).StringValue(), QStringLiteral("False"));
    EXPECT_EQ(Variant(1.5).StringValue(), QStringLiteral("1.5"));
    // Seven significant digits are kept, so 1.2345678 rounds to 1.234568, and the exponent has no
    // leading zero.
    EXPECT_EQ(Variant(12345678.0).StringValue(), QStringLiteral("1.234568e+7"));
    EXPECT_EQ(Variant(int64_t(12345678901)).StringValue(), QStringLiteral("12345678901"));
    // The fourth component is written first: 80, then 12, AB, 0C.
    EXPECT_EQ(Variant(Color(0x12, 0xAB, 0x0C, 0x80)).StringValue(), QStringLiteral("&h8012AB0C"));
    EXPECT_EQ(Variant(std::make_shared<Named>()).StringValue(), QStringLiteral("Named"));
    EXPECT_EQ(Variant().StringValue(), QString());

    // The bytes are read from high to low: FF is 255, 80 is 128 and 00 is 0.
    EXPECT_EQ(Variant(int32_t(0x00FF8000)).ColorValue(), RGB(255, 128, 0));
    EXPECT_EQ(Variant("x").ColorValue(), Color());
    // A kind that cannot hold an object or a date answers with an empty result instead of an
    // error.
    EXPECT_EQ(Variant(int32_t(1)).ObjectValue(), nullptr);
    EXPECT_FALSE(Variant(int32_t(1)).DateValue().isValid());
}

TEST(Variant, ObjectsAreSharedAndCastByType) {
    auto named = std::make_shared<Named>();
    const Variant v(named);
    EXPECT_EQ(v.ObjectValue().get(), named.get());
    EXPECT_EQ(v.ObjectAs<Named>().get(), named.get());
    // Asking for an unrelated class gives null, so callers can test the type this way.
    EXPECT_EQ(v.ObjectAs<Dictionary>(), nullptr);
    const Variant copy = v;
    EXPECT_EQ(copy.ObjectValue().get(), named.get()) << "copies share the object";
}

TEST(Variant, EqualsTable) {
    // Two objects of the same class and content, so a result of false shows that objects compare
    // by identity.
    auto a = std::make_shared<Named>();
    auto b = std::make_shared<Named>();
    const StructValue rect1{QStringLiteral("Coodinates.sRect"), QByteArray("\x01\x02", 2)};
    const StructValue rect2{QStringLiteral("Coodinates.sRect"), QByteArray("\x01\x03", 2)};
    // 9007199254740993 is 2^53 + 1 and rounds to its neighbour as a double, so two integers must
    // be compared as integers. 0.1f widens to about 0.1000000015, which is not the double 0.1.
    // Text ignores case character by character, so "ß" does not match "SS".
    const struct {
        Variant left;
        Variant right;
        bool equal;
    } cases[] = {
        {Variant(int32_t(1)), Variant(1.0), true},
        {Variant(int32_t(1)), Variant(int64_t(1)), true},
        {Variant(int64_t(9007199254740993)), Variant(int64_t(9007199254740992)), false},
        {Variant(1.5f), Variant(1.5), true},
        {Variant(0.1f), Variant(0.1), false},
        {Variant(2.0), Variant(2.5), false},
        {Variant("Abc"), Variant("aBC"), true},
        {Variant("Straße"), Variant("STRASSE"), false},
        {Variant("abc"), Variant("abd"), false},
        {Variant("1"), Variant(int32_t(1)), false},
        {Variant(true), Variant(true), true},
        {Variant(true), Variant(false), false},
        {Variant(true), Variant(int32_t(1)), false},
        {Variant(), Variant(), true},
        {Variant(), Variant(int32_t(0)), false},
        {Variant(RGB(1, 2, 3)), Variant(RGB(1, 2, 3)), true},
        {Variant(RGB(1, 2, 3)), Variant(Color(1, 2, 3, 9)), false},
        {Variant(a), Variant(a), true},
        {Variant(a), Variant(b), false},
        {Variant(rect1), Variant(rect1), true},
        {Variant(rect1), Variant(rect2), false},
        {Variant(std::numeric_limits<double>::quiet_NaN()), Variant(std::numeric_limits<double>::quiet_NaN()), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left.Equals(c.right), c.equal)
            << c.left.StringValue().toStdString() << " vs " << c.right.StringValue().toStdString();
        EXPECT_EQ(c.right.Equals(c.left), c.equal) << "symmetric";
    }
}
}  // namespace
