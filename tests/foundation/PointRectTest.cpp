/*
 * The tests pin down the arithmetic of points and of rectangles, which derive from them and reuse
 * their X and Y as the top-left corner. Most comparisons are exact, because rounding to single
 * precision is part of the expected result. Several rectangle checks go through a Point reference
 * or pointer, so that they fail if an override is not reached through virtual dispatch. Null
 * arguments, NaN, infinity and negative zero are covered along with ordinary values.
 */
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "framework/Variant.h"

#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// A rectangle whose midpoint is pinned to the origin: Multreal must reach it through the
// virtual slot and so scale about the origin.
class PinnedRect : public Rect {
public:
    using Rect::Rect;
    std::shared_ptr<Point> MidPoint() const override { return std::make_shared<Point>(0, 0); }
};

}  // namespace

TEST(Point, RotateKeepsSinglePrecisionSteps) {
    struct Case {
        double x, y;
        int32_t degrees;
        double wantX, wantY;
    };
    // Angles are in degrees and turn the positive x axis toward the positive y axis. They may be
    // negative or exceed a full turn: 450 acts like 90, and -270 does too.
    const std::vector<Case> cases = {
        {1, 0, 90, 0, 1},
        {1, 0, -90, 0, -1},
        {1, 0, 450, 0, 1},
        {1, 0, 270, 0, -1},
        {1, 0, -270, 0, 1},
        {1, 0, 360, 1, 0},
        {3, 4, 180, -3, -4},
        {3, 4, 90, -4, 3},
        {3, 4, -180, -3, -4},
        {1, 0, 45, 0.7071067690849304, 0.7071067690849304},
        {2, 0, 30, 1.7320507764816284, 1},
        // Even a rotation by 0 rounds to single precision.
        {0.1, 0, 0, 0.10000000149011612, 0},
        {0, 0.1, 720, 0, 0.10000000149011612},
        {0.1, 0, 90, 0, 0.10000000149011612},
    };
    for (const Case& c : cases) {
        Point p(c.x, c.y);
        p.Rotate(c.degrees);
        // The comparison is exact, so a step carried out in double precision would fail: 0.1 has
        // to come back as 0.10000000149011612. A negative zero still passes, since it compares
        // equal to 0.
        EXPECT_EQ(p.X, c.wantX) << c.x << "," << c.y << " by " << c.degrees;
        EXPECT_EQ(p.Y, c.wantY) << c.x << "," << c.y << " by " << c.degrees;
    }
}

TEST(Point, RotateDependsOnlyOnTheAngleModulo360) {
    const int32_t angles[] = {0, 1, 30, 89, 90, 91, 135, 179, 180, 181, 269, 270, 271, 359};
    for (int32_t d : angles) {
        Point base(3.3, -1.7);
        base.Rotate(d);
        // The same angle is tried with whole turns added or taken away. The results must be
        // identical, not just close, so the reduction has to happen before any trigonometry.
        for (int32_t turns : {-720, -360, 360, 1080}) {
            Point p(3.3, -1.7);
            p.Rotate(d + turns);
            EXPECT_EQ(p.X, base.X) << d << "+" << turns;
            EXPECT_EQ(p.Y, base.Y) << d << "+" << turns;
        }
    }
    // The most negative angle is reduced without overflow: -2147483648 is 232 modulo 360.
    Point extreme(3.3, -1.7);
    // Adding 5965233 full turns, or 2147483880 degrees, leaves 232. Negating this angle first
    // would overflow, because +2147483648 does not fit an int32_t.
    extreme.Rotate(INT32_MIN);
    Point same(3.3, -1.7);
    same.Rotate(232);
    EXPECT_EQ(extreme.X, same.X);
    EXPECT_EQ(extreme.Y, same.Y);
}

TEST(Point, GetAngleByQuadrant) {
    struct Case {
        double x, y, want;
    };
    // Answers run from -90 up to, but not including, 270, not over the -180 to 180 of atan2: (-1,
    // -1) gives 225 where atan2 would give -135. A zero X of either sign must count as vertical,
    // with the sign of Y choosing 90 or -90.
    const std::vector<Case> cases = {
        {1, 1, 45},  {-1, 1, 135}, {-1, -1, 225}, {1, -1, -45},
        {0, 1, 90},  {0, -1, -90}, {1, 0, 0},     {-1, 0, 180},
        {5, 0.0, 0}, {-0.0, 2, 90}, {-0.0, -2, -90},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Point(c.x, c.y).GetAngle(), c.want) << c.x << "," << c.y;
    }
    // The origin has no direction, and the answer is NaN, not 0, so callers have to expect it.
    EXPECT_TRUE(std::isnan(Point(0, 0).GetAngle()));

    // Rotate(90) of (1, 0) leaves X a negative zero; the point still points up the y axis.
    Point up(1, 0);
    up.Rotate(90);
    EXPECT_DOUBLE_EQ(up.GetAngle(), 90);
}

TEST(Point, AddSubAndDistanceWithNil) {
    Point p(1, 2);
    const Point q(10, 20);
    p.AddPoint(&q);
    EXPECT_EQ(p.X, 11);
    EXPECT_EQ(p.Y, 22);
    p.SubPoint(&q);
    // Subtracting twice takes (11, 22) through (1, 2) to (-9, -18), values that a null argument
    // must then leave untouched.
    p.SubPoint(&q);
    EXPECT_EQ(p.X, -9);
    EXPECT_EQ(p.Y, -18);
    p.AddPoint(nullptr);
    p.SubPoint(nullptr);
    EXPECT_EQ(p.X, -9);
    EXPECT_EQ(p.Y, -18);

    const Point origin(0, 0);
    const Point far(3, 4);
    EXPECT_EQ(origin.DistFrom(&far), 5);
    EXPECT_EQ(far.DistFrom(&origin), 5);
    // A null point gives distance 0, so the result alone cannot tell it from a point at the same
    // place.
    EXPECT_EQ(far.DistFrom(nullptr), 0);

    // Rectangles measure between their top-left corners, whatever their sizes.
    const Rect a(0, 0, 100, 100);
    const Rect b(3, 4, 1, 1);
    EXPECT_EQ(a.DistFrom(&b), 5);
    const double inf = std::numeric_limits<double>::infinity();
    const Point infinite(inf, 0);
    EXPECT_EQ(origin.DistFrom(&infinite), inf);
}

TEST(Point, IsEqualToIsExactAndIgnoresSizes) {
    const Rect a(1, 2, 10, 10);
    const Rect b(1, 2, 30, 40);
    EXPECT_TRUE(a.IsEqualTo(&b));
    const Point p(1, 2);
    // Points and rectangles compare in both directions by X and Y alone; neither the class nor the
    // size matters.
    EXPECT_TRUE(p.IsEqualTo(&a));
    EXPECT_TRUE(a.IsEqualTo(&p));
    const Point nearly(1, 2.0000001);
    // There is no tolerance: a difference of one ten-millionth already makes the points unequal.
    EXPECT_FALSE(p.IsEqualTo(&nearly));
    EXPECT_FALSE(p.IsEqualTo(nullptr));

    Point turned(1, 0);
    turned.Rotate(90);
    const Point up(0, 1);
    EXPECT_TRUE(turned.IsEqualTo(&up));  // a negative zero counts equal to zero

    const Point nan(std::nan(""), 0);
    // NaN is unequal to itself, so the comparison must look at the values and not return early
    // because both addresses are the same.
    EXPECT_FALSE(nan.IsEqualTo(&nan));
}

TEST(Point, MultRealTakesASingleFactorAboutTheOrigin) {
    Point p(0.1, -3);
    // The float 0.1f is really 0.10000000149011612, and this error must survive into the product.
    // A double factor would give about 0.01 instead.
    p.MultReal(0.1f);
    EXPECT_EQ(p.X, 0.010000000149011612);  // the factor keeps its single precision
    EXPECT_EQ(p.Y, -3 * 0.10000000149011612);

    Rect r(1, 1, 10, 20);
    // MultReal moves only the corner and leaves W and H alone, unlike Multreal, which differs from
    // it by a single letter's case but scales the size as well.
    r.MultReal(2);
    EXPECT_EQ(r.X, 2);
    EXPECT_EQ(r.Y, 2);
    EXPECT_EQ(r.W, 10);
    EXPECT_EQ(r.H, 20);
}

TEST(Rect, MultrealScalesAboutTheMidpoint) {
    struct Case {
        double x, y, w, h, factor;
        double wantX, wantY, wantW, wantH;
    };
    // Each corner is the midpoint plus the scaled offset from it. For the last case the midpoint
    // is (5, 7), so X = 5 + (4 - 5) * 3 = 2 and Y = 7 + (6 - 7) * 3 = 4. A negative factor mirrors
    // the rectangle and leaves negative sizes, and 0 collapses it onto the midpoint.
    const std::vector<Case> cases = {
        {0, 0, 10, 20, 2, -5, -10, 20, 40},
        {0, 0, 10, 20, 0.5, 2.5, 5, 5, 10},
        {0, 0, 10, 20, -1, 10, 20, -10, -20},
        {0, 0, 10, 20, 0, 5, 10, 0, 0},
        {4, 6, 2, 2, 3, 2, 4, 6, 6},
    };
    for (const Case& c : cases) {
        Rect r(c.x, c.y, c.w, c.h);
        // Taken before scaling, and it must not follow later changes of the rectangle, or the
        // check at the end of the loop would compare the midpoint with itself.
        const auto before = r.MidPoint();
        r.Multreal(c.factor);
        EXPECT_EQ(r.X, c.wantX) << "factor " << c.factor;
        EXPECT_EQ(r.Y, c.wantY) << "factor " << c.factor;
        EXPECT_EQ(r.W, c.wantW) << "factor " << c.factor;
        EXPECT_EQ(r.H, c.wantH) << "factor " << c.factor;
        EXPECT_TRUE(r.MidPoint()->IsEqualTo(before.get())) << "factor " << c.factor;
    }

    const auto mid = Rect(0, 0, 10, 20).MidPoint();
    EXPECT_EQ(mid->X, 5);
    EXPECT_EQ(mid->Y, 10);
    // The midpoint is a plain Point, not a Rect that happens to sit there.
    EXPECT_EQ(dynamic_cast<Rect*>(mid.get()), nullptr);

    // The midpoint comes through the virtual slot.
    PinnedRect pinned(1, 2, 10, 20);
    pinned.Multreal(2);
    // About the origin, (1, 2) doubles to (2, 4). Had the real midpoint (6, 12) been used, the
    // corner would have landed at (-4, -8).
    EXPECT_EQ(pinned.X, 2);
    EXPECT_EQ(pinned.Y, 4);
    EXPECT_EQ(pinned.W, 20);
    EXPECT_EQ(pinned.H, 40);
}

TEST(Rect, RotateAndGetAngleDoNothing) {
    for (int32_t d : {0, 45, 90, -90, 180}) {
        Rect r(3, 4, 5, 6);
        // The calls go through the base type, so the point's own versions would turn the corner
        // (3, 4) if the rectangle did not override them.
        Point& asPoint = r;
        asPoint.Rotate(d);
        EXPECT_EQ(r.X, 3);
        EXPECT_EQ(r.Y, 4);
        EXPECT_EQ(r.W, 5);
        EXPECT_EQ(r.H, 6);
        EXPECT_EQ(asPoint.GetAngle(), 0);
    }
    EXPECT_EQ(Rect(0, 0, 1, 1).GetAngle(), 0);  // not NaN, unlike the point (0, 0)
}

TEST(Rect, CopyKeepsTheClassAndIsIndependent) {
    const auto original = std::make_shared<Rect>(1, 2, 3, 4);
    const std::shared_ptr<Point> asPoint = original;
    // Copied through a base pointer, the result must still be a Rect with its W and H; a copy made
    // as a plain Point would lose them.
    const std::shared_ptr<Point> copy = asPoint->Copy();
    const auto copyRect = std::dynamic_pointer_cast<Rect>(copy);
    ASSERT_NE(copyRect, nullptr);
    EXPECT_NE(copyRect, original);
    EXPECT_EQ(copyRect->ClassName(), QStringLiteral("Rect"));
    EXPECT_EQ(copyRect->X, 1);
    EXPECT_EQ(copyRect->Y, 2);
    EXPECT_EQ(copyRect->W, 3);
    EXPECT_EQ(copyRect->H, 4);
    copyRect->X = 9;
    copyRect->W = 9;
    // Changes the position and the size of the copy together, so sharing of either with the
    // original would show in the checks below.
    copyRect->Multreal(3);
    EXPECT_EQ(original->X, 1);
    EXPECT_EQ(original->W, 3);

    const Point p(5, 6);
    const auto pc = p.Copy();
    EXPECT_EQ(std::dynamic_pointer_cast<Rect>(pc), nullptr);
    EXPECT_TRUE(pc->IsEqualTo(&p));
    // The copy becomes (10, 12) while the source stays at (5, 6).
    pc->AddPoint(&p);
    EXPECT_EQ(p.X, 5);
    EXPECT_EQ(p.Y, 6);
}

TEST(Rect, TravelsInAVariantAsAnObject) {
    const Variant v(std::make_shared<Rect>(1, 2, 3, 4));
    EXPECT_EQ(v.VarType(), Variant::TypeObject);
    // Asking for the base class succeeds and yields the same Rect, as its class name shows, so the
    // Variant keeps the dynamic type.
    const auto p = v.ObjectAs<Point>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ClassName(), QStringLiteral("Rect"));
    EXPECT_EQ(v.ObjectAs<Rect>()->H, 4);
}
