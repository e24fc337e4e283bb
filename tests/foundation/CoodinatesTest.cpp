/*
 * Pins down 32-bit integer geometry with tables of inputs and expected results: hit testing,
 * intersection, subtraction, normalising, and then the byte and Variant forms of the four
 * structures. Small helpers build rectangles, print them for failure messages and turn hex text
 * into bytes. Subtraction is checked twice, once by a table that fixes the order of the bands and
 * once by a per-cell count that fixes only what they cover. The Variant form is a type tag plus
 * the little-endian byte form, so its tests rest on the layout that the byte tests establish.
 */
#include "foundation/Coodinates.h"
#include "framework/Exceptions.h"
#include "framework/Variant.h"

#include <gtest/gtest.h>
#include <climits>
#include <set>
#include <utility>

using Coodinates::sPoint;
using Coodinates::sRange;
using Coodinates::sRect;
using Coodinates::sSize;

namespace {

// Stores the values as given and does not normalise, so a negative width or height reaches the
// tested function unchanged.
sRect R(int32_t l, int32_t t, int32_t w, int32_t h) {
    sRect r;
    r.Left = l;
    r.Top = t;
    r.Width = w;
    r.Height = h;
    return r;
}

QString Text(const sRect& r) {
    return QStringLiteral("(%1,%2,%3,%4)").arg(r.Left).arg(r.Top).arg(r.Width).arg(r.Height);
}

// An empty vector gives an empty string, which is how the {} rows of the subtraction table match a
// result without bands. Order counts: the same bands in another order give another text.
QString Text(const std::vector<sRect>& v) {
    QStringList parts;
    for (const sRect& r : v) parts << Text(r);
    return parts.join(QLatin1Char(' '));
}

// Two digits make one byte, so a 32-bit field takes eight digits and a whole sPoint sixteen.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

}  // namespace

TEST(Coodinates, NewStructuresAreZero) {
    EXPECT_EQ(sPoint{}, (sPoint{0, 0}));
    EXPECT_EQ(sRect{}, R(0, 0, 0, 0));
    EXPECT_EQ(sSize{}, (sSize{0, 0}));
    EXPECT_EQ(sRange{}, (sRange{0, 0}));
}

TEST(Coodinates, IsInCountsAllFourEdges) {
    struct Case {
        sRect r;
        int32_t x, y;
        bool in;
    };
    // The far edges are inclusive: Left 10 with Width 30 accepts x from 10 to 40, and a 0 by 0
    // rectangle still accepts its own corner. Width -1 at Left 5 puts the right edge at 4, so no x
    // fits. In the wrapping row INT32_MAX - 2 + 10 becomes INT32_MIN + 7. In the last row
    // INT32_MIN + INT32_MAX is exactly -1, so that edge is reached without wrapping.
    const std::vector<Case> cases = {
        {R(10, 20, 30, 40), 10, 20, true},   // top-left corner
        {R(10, 20, 30, 40), 40, 60, true},   // bottom-right corner (Left + Width, Top + Height)
        {R(10, 20, 30, 40), 40, 20, true},   // top-right corner
        {R(10, 20, 30, 40), 25, 35, true},
        {R(10, 20, 30, 40), 41, 20, false},
        {R(10, 20, 30, 40), 9, 20, false},
        {R(10, 20, 30, 40), 10, 61, false},
        {R(10, 20, 30, 40), 10, 19, false},
        {R(5, 5, 0, 0), 5, 5, true},
        {R(5, 5, 0, 0), 6, 5, false},
        {R(5, 5, 0, 0), 5, 4, false},
        {R(5, 5, -1, 3), 5, 5, false},
        {R(5, 5, -1, 3), 4, 6, false},
        {R(5, 5, 3, -1), 5, 5, false},
        // The right edge wraps below Left: nothing is inside.
        {R(INT32_MAX - 2, 0, 10, 10), INT32_MAX, 0, false},
        {R(INT32_MIN, INT32_MIN, INT32_MAX, 1), -1, INT32_MIN + 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Coodinates::IsIn(c.r, c.x, c.y), c.in) << Text(c.r).toStdString() << " " << c.x
                                                         << "," << c.y;
    }
}

TEST(Coodinates, IsInEmptyAndInvertedRectanglesOnGrid) {
    for (int x = -3; x <= 3; ++x) {
        for (int y = -3; y <= 3; ++y) {
            EXPECT_EQ(Coodinates::IsIn(R(0, 0, 0, 0), x, y), x == 0 && y == 0);
            // A width of -2 spans -2 to 0 when read from the other side. The sweep covers those
            // points too, so an implementation that quietly turned the rectangle around would fail
            // here.
            EXPECT_FALSE(Coodinates::IsIn(R(0, 0, -2, 2), x, y));
            EXPECT_FALSE(Coodinates::IsIn(R(0, 0, 2, -2), x, y));
        }
    }
}

TEST(Coodinates, sRectAndIsNotClamped) {
    struct Case {
        sRect a, b, want;
    };
    // The result runs from the larger near edge to the smaller far edge. For the spans 0 to 10 and
    // 20 to 25 that is Left 20 and Width 10 - 20 = -10, so a caller has to check the sign of the
    // size to learn whether there is an overlap. In the wrapping row the right edge INT32_MAX + 1
    // becomes INT32_MIN, and INT32_MIN - INT32_MAX wraps back to a width of 1.
    const std::vector<Case> cases = {
        {R(0, 0, 10, 10), R(5, 5, 10, 10), R(5, 5, 5, 5)},
        {R(0, 0, 10, 10), R(10, 0, 10, 10), R(10, 0, 0, 10)},   // touching
        {R(0, 0, 10, 10), R(20, 0, 5, 5), R(20, 0, -10, 5)},    // apart
        {R(0, 0, 10, 10), R(2, 3, 4, 5), R(2, 3, 4, 5)},        // inside
        {R(2, 3, 4, 5), R(0, 0, 10, 10), R(2, 3, 4, 5)},        // order does not matter
        {R(0, 0, 10, 10), R(-5, 8, 30, 30), R(0, 8, 10, 2)},
        {R(0, 0, 10, 10), R(0, 20, 10, 10), R(0, 20, 10, -10)},
        // Edge sums wrap in 32 bits.
        {R(INT32_MAX, 0, 1, 1), R(0, 0, 10, 1), R(INT32_MAX, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Coodinates::sRectAnd(c.a, c.b), c.want)
            << Text(c.a).toStdString() << " & " << Text(c.b).toStdString() << " = "
            << Text(Coodinates::sRectAnd(c.a, c.b)).toStdString();
    }
}

TEST(Coodinates, sRectSubBandsInPinwheelOrder) {
    struct Case {
        sRect a, b;
        std::vector<sRect> want;
    };
    const sRect a = R(0, 0, 100, 100);
    // Bands come in the order left, top, right, bottom, and each runs past one corner of b. With b
    // spanning 25 to 75, the left band goes from y 25 down to 100, the top one from x 0 to 75, the
    // right one from y 0 to 75 and the bottom one from x 25 to 100. Each has an area of 1875,
    // together 7500, which is 10000 less the 2500 of b. A band without area is left out.
    const std::vector<Case> cases = {
        {a, R(25, 25, 50, 50),
         {R(0, 25, 25, 75), R(0, 0, 75, 25), R(75, 0, 25, 75), R(25, 75, 75, 25)}},
        {a, a, {}},
        {a, R(-10, -10, 200, 200), {}},
        {R(0, 0, -5, 10), R(50, 50, 1, 1), {}},
        {R(0, 0, 10, -5), R(50, 50, 1, 1), {}},
        // b wholly to the right, its top edge inside a's height: a comes back in two pieces.
        {a, R(200, 40, 10, 10), {R(0, 40, 100, 60), R(0, 0, 100, 40)}},
        // b away to the bottom right: a alone, as the top band.
        {a, R(200, 200, 10, 10), {a}},
        // b wholly to the left: a in two pieces, the right and the bottom band.
        {a, R(-50, 40, 10, 10), {R(0, 0, 100, 50), R(0, 50, 100, 50)}},
        // b wholly above: a in two pieces, the left and the bottom band.
        {a, R(40, -50, 10, 10), {R(0, 0, 40, 100), R(40, 0, 60, 100)}},
        // b covering a's left half.
        {a, R(-10, -10, 60, 200), {R(50, 0, 50, 100)}},
        // b a strip through the middle.
        {a, R(-10, 40, 200, 20), {R(0, 0, 100, 40), R(0, 60, 100, 40)}},
        // b in a's top-left corner.
        {a, R(0, 0, 10, 10), {R(10, 0, 90, 10), R(0, 10, 100, 90)}},
        // An empty b takes nothing away, but the pinwheel still cuts a.
        {a, R(50, 50, 0, 0), {R(0, 50, 50, 50), R(0, 0, 50, 50), R(50, 0, 50, 50),
                              R(50, 50, 50, 50)}},
        // An empty a gives nothing.
        {R(0, 0, 0, 10), R(50, 50, 1, 1), {}},
    };
    for (const Case& c : cases) {
        const std::vector<sRect> got = Coodinates::sRectSub(c.a, c.b);
        EXPECT_EQ(Text(got), Text(c.want))
            << Text(c.a).toStdString() << " - " << Text(c.b).toStdString();
    }
}

// Against a per-cell reference: for non-negative sizes the bands are disjoint and cover exactly
// the cells of a that are not in b (half-open cells).
TEST(Coodinates, sRectSubCoversExactlyTheDifferenceOnSmallGrids) {
    // Far edges are exclusive here, unlike in IsIn: bands that share an edge would otherwise both
    // claim the cells along it and be counted as overlapping.
    auto inCell = [](const sRect& r, int x, int y) {
        return r.Left <= x && x < r.Left + r.Width && r.Top <= y && y < r.Top + r.Height;
    };
    // 144 placements of a times 1225 of b give 176,400 pairs. a stays within 0 to 5 while b starts
    // between -1 and 5, so b falls apart from a, touches it, cuts it, covers it or is empty.
    for (int al = 0; al <= 2; ++al)
    for (int at = 0; at <= 2; ++at)
    for (int aw = 0; aw <= 3; ++aw)
    for (int ah = 0; ah <= 3; ++ah)
    for (int bl = -1; bl <= 5; ++bl)
    for (int bt = -1; bt <= 5; ++bt)
    for (int bw = 0; bw <= 4; ++bw)
    for (int bh = 0; bh <= 4; ++bh) {
        const sRect a = R(al, at, aw, ah);
        const sRect b = R(bl, bt, bw, bh);
        const std::vector<sRect> bands = Coodinates::sRectSub(a, b);
        // One band for each side of b is the most there can be. ASSERT ends the test at the first
        // bad pair instead of printing a failure for every later one.
        ASSERT_LE(bands.size(), 4u);
        for (int x = -2; x <= 7; ++x) {
            for (int y = -2; y <= 7; ++y) {
                int covering = 0;
                // Adding up the hits, rather than noting that there was one, also catches overlap:
                // a cell in two bands gives 2 where 1 is wanted.
                for (const sRect& band : bands) covering += inCell(band, x, y) ? 1 : 0;
                const int want = inCell(a, x, y) && !inCell(b, x, y) ? 1 : 0;
                ASSERT_EQ(covering, want) << Text(a).toStdString() << " - "
                                          << Text(b).toStdString() << " at " << x << "," << y
                                          << " bands " << Text(bands).toStdString();
            }
        }
    }
}

TEST(Coodinates, sRectNormalizeTurnsNegativeSizes) {
    struct Case {
        sRect in, want;
    };
    // A negative size moves the origin by that amount and changes sign: Left 10 with Width -4
    // becomes Left 6 with Width 4, the same span. The two axes are handled independently. Negating
    // INT32_MIN wraps back to INT32_MIN, so a size can still be negative after normalising.
    const std::vector<Case> cases = {
        {R(10, 10, -4, 5), R(6, 10, 4, 5)},
        {R(10, 10, 4, -6), R(10, 4, 4, 6)},
        {R(10, 10, -4, -6), R(6, 4, 4, 6)},
        {R(3, 3, 0, 0), R(3, 3, 0, 0)},
        {R(-3, -3, 7, 8), R(-3, -3, 7, 8)},
        // The extreme width cannot turn around; it wraps instead of overflowing.
        {R(0, 0, INT32_MIN, 1), R(INT32_MIN, 0, INT32_MIN, 1)},
        {R(INT32_MIN, 0, -1, 1), R(INT32_MAX, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Coodinates::sRectNormalize(c.in), c.want) << Text(c.in).toStdString();
    }
}

TEST(Coodinates, SizeToString) {
    const std::vector<std::pair<sSize, QString>> cases = {
        {{640, 480}, "[w=640,h=480]"},
        {{-1, 0}, "[w=-1,h=0]"},
        {{123456, INT32_MIN}, "[w=123456,h=-2147483648]"},
    };
    for (const auto& [size, want] : cases) EXPECT_EQ(Coodinates::SizeToString(size), want);
}

TEST(Coodinates, ByteFormsInBothOrders) {
    struct Case {
        QByteArray big, little, got_big, got_little;
    };
    const sPoint p{1, 2};
    const sRect r = R(-1, 0x01020304, 256, INT32_MIN);
    const sSize s{640, 480};
    const sRange g{3, -5};
    // The argument true selects little-endian. Only the bytes inside a field change places, never
    // the fields themselves: 640 is 0x00000280, written 00000280 or 80020000, and the 480 follows
    // it in both forms. Negative numbers are in two's complement, so -5 is fffffffb in big-endian.
    const std::vector<Case> cases = {
        {Hex("0000000100000002"), Hex("0100000002000000"), p.StringValue(false),
         p.StringValue(true)},
        {Hex("ffffffff010203040000010080000000"), Hex("ffffffff040302010001000000000080"),
         r.StringValue(false), r.StringValue(true)},
        {Hex("00000280000001e0"), Hex("80020000e0010000"), s.StringValue(false),
         s.StringValue(true)},
        {Hex("00000003fffffffb"), Hex("03000000fbffffff"), g.StringValue(false),
         g.StringValue(true)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got_big.toHex(), c.big.toHex());
        EXPECT_EQ(c.got_little.toHex(), c.little.toHex());
    }
    // Reading the big-endian form leaves the structure as it was.
    EXPECT_EQ(p, (sPoint{1, 2}));
    EXPECT_EQ(r, R(-1, 0x01020304, 256, INT32_MIN));
}

// Takes a type with a default constructor, ==, StringValue, SetStringValue and EndianSwap, and
// runs the same checks in both byte orders.
template <class T>
void CheckRoundTrip(const T& v) {
    for (bool little : {false, true}) {
        T back;
        back.SetStringValue(little, v.StringValue(little));
        EXPECT_EQ(back, v) << "little=" << little;
        T swapped = v;
        swapped.EndianSwap();
        // Swapping the fields and writing them in the opposite order cancel out. A field of 1
        // becomes 0x01000000, which little-endian writes as 00000001, the big-endian form of 1.
        EXPECT_EQ(swapped.StringValue(!little), v.StringValue(little));
        swapped.EndianSwap();
        EXPECT_EQ(swapped, v);
    }
    // Bytes read in the wrong order can be repaired afterwards: 1 written as 01000000 and read as
    // big-endian gives 0x01000000, and one swap turns that into 1 again.
    T wrongOrder;
    wrongOrder.SetStringValue(false, v.StringValue(true));
    wrongOrder.EndianSwap();
    EXPECT_EQ(wrongOrder, v);
}

TEST(Coodinates, ByteFormRoundTripAndEndianSwap) {
    // The four bytes of 0x12345678 all differ, so a swap that moved only some of them would show.
    CheckRoundTrip(sPoint{-7, 0x12345678});
    CheckRoundTrip(R(1, -2, INT32_MAX, INT32_MIN));
    CheckRoundTrip(sSize{0x00ff00ff, -256});
    CheckRoundTrip(sRange{42, 0x7f000001});

    sPoint p{1, 2};
    p.EndianSwap();
    EXPECT_EQ(p, (sPoint{0x01000000, 0x02000000}));
}

TEST(Coodinates, SetStringValueRefusesShortBytesAndIgnoresExtra) {
    // Refusal is all or nothing. The 14 bytes below hold three complete fields, yet none of them
    // may be stored, so the length has to be checked before the first write.
    sRect r = R(1, 2, 3, 4);
    EXPECT_THROW(r.SetStringValue(true, Hex("0100000002000000030000000400")), OutOfBoundsException);
    EXPECT_THROW(r.SetStringValue(false, QByteArray()), OutOfBoundsException);
    EXPECT_EQ(r, R(1, 2, 3, 4));

    sPoint p{5, 6};
    EXPECT_THROW(p.SetStringValue(false, Hex("00000001000000")), OutOfBoundsException);
    EXPECT_EQ(p, (sPoint{5, 6}));

    sSize s;
    // Twelve bytes for an eight-byte structure: the first two fields are read and the trailing
    // ffffffff is ignored.
    s.SetStringValue(false, Hex("0000000a0000000bffffffff"));
    EXPECT_EQ(s, (sSize{10, 11}));
}

TEST(Coodinates, VariantCarriesTagAndLittleEndianBytes) {
    const Variant v = Coodinates::ToVariant(R(1, 2, 3, 4));
    ASSERT_EQ(v.VarType(), Variant::TypeStructure);
    EXPECT_EQ(v.StructureValue().TypeName, QStringLiteral("Coodinates.sRect"));
    EXPECT_EQ(v.StructureValue().Bytes.toHex(),
              Hex("01000000020000000300000004000000").toHex());

    // sPoint, sSize and sRange all take eight bytes, so the tag is the only thing that tells them
    // apart.
    const std::vector<std::pair<Variant, QString>> tags = {
        {Coodinates::ToVariant(sPoint{}), "Coodinates.sPoint"},
        {Coodinates::ToVariant(sSize{}), "Coodinates.sSize"},
        {Coodinates::ToVariant(sRange{}), "Coodinates.sRange"},
    };
    for (const auto& [value, tag] : tags) EXPECT_EQ(value.StructureValue().TypeName, tag);
}

TEST(Coodinates, VariantRoundTripAcceptsOnlyItsOwnTag) {
    const sRect rect = R(-1, 2, -3, INT32_MAX);
    sRect gotRect;
    EXPECT_TRUE(Coodinates::FromVariant(Coodinates::ToVariant(rect), gotRect));
    EXPECT_EQ(gotRect, rect);

    const sPoint point{7, -8};
    sPoint gotPoint;
    EXPECT_TRUE(Coodinates::FromVariant(Coodinates::ToVariant(point), gotPoint));
    EXPECT_EQ(gotPoint, point);

    const sSize size{9, 10};
    sSize gotSize;
    EXPECT_TRUE(Coodinates::FromVariant(Coodinates::ToVariant(size), gotSize));
    EXPECT_EQ(gotSize, size);

    const sRange range{11, 12};
    sRange gotRange;
    EXPECT_TRUE(Coodinates::FromVariant(Coodinates::ToVariant(range), gotRange));
    EXPECT_EQ(gotRange, range);

    // Type names compare without regard to letter case, as the framework's do.
    sRect lower;
    EXPECT_TRUE(Coodinates::FromVariant(
        Variant(StructValue{"coodinates.srect", rect.StringValue(true)}), lower));
    EXPECT_EQ(lower, rect);

    // Refused: the target stays as it was.
    const sPoint keep{100, 200};
    // A value is refused for a foreign tag, for a length other than eight bytes, or for not being
    // a structure at all. The length rule is stricter than in SetStringValue: nine bytes fail
    // here, although extra bytes are ignored there. The tag as plain text does not count as a
    // structure.
    const std::vector<std::pair<const char*, Variant>> refused = {
        {"same size, other tag", Coodinates::ToVariant(sSize{1, 2})},
        {"range tag", Coodinates::ToVariant(sRange{1, 2})},
        {"rect tag", Coodinates::ToVariant(R(1, 2, 3, 4))},
        {"correctly spelled tag", Variant(StructValue{"Coordinates.sPoint", Hex("0100000002000000")})},
        {"short bytes", Variant(StructValue{"Coodinates.sPoint", Hex("01000000020000")})},
        {"long bytes", Variant(StructValue{"Coodinates.sPoint", Hex("010000000200000003")})},
        {"int", Variant(int32_t(5))},
        {"text", Variant("Coodinates.sPoint")},
        {"nil", Variant()},
    };
    for (const auto& [what, value] : refused) {
        // A fresh copy for every row, so a value written by one refused row cannot carry over into
        // the next.
        sPoint target = keep;
        EXPECT_FALSE(Coodinates::FromVariant(value, target)) << what;
        EXPECT_EQ(target, keep) << what;
    }
}
