// The pixel operations the steps and the dialogs' previews share: degrees to radians, the turn by
// an angle (sizes, exactness at 0 and at quarter turns, direction, background, masks, cancel), the
// per-pixel colour changes with their limits, the colour changes of whole pictures, and the
// scaled drawing into an area.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "GeometryTestSupport.h"
#include "framework/Graphics.h"
#include "framework/Hook.h"
#include "framework/Picture.h"
#include "picedit/PicEditGeometry.h"
#include "picedit/PicEditServices.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditTurn.h"

using namespace geomtest;
using PicEditServices::ChangeAngleToRadian;
using PicEditServices::TurnPictureWithRadian;

namespace {

PicturePtr Turned(const PicturePtr& picture, double degrees, bool grow, Color background = Color(0, 0, 0)) {
    return TurnPictureWithRadian(picture, ChangeAngleToRadian(degrees), grow, background);
}

PicturePtr RunStep(const std::shared_ptr<PicEditTask>& step) { return step->Run(Variant()).ObjectAs<Picture>(); }

TEST(PicEditServicesTest, DegreesBecomeRadiansWithTheProgramsPi) {
    EXPECT_DOUBLE_EQ(ChangeAngleToRadian(90), 1.5707963267945);
    EXPECT_DOUBLE_EQ(ChangeAngleToRadian(180), 3.141592653589);
    EXPECT_DOUBLE_EQ(ChangeAngleToRadian(0), 0.0);
    EXPECT_DOUBLE_EQ(ChangeAngleToRadian(-45), -3.141592653589 / 4);
}

// The canvas keeps the source's size without growth; with it, it takes the turned bounding box,
// exact quarter and half turns keeping the turned picture's own size.
TEST(PicEditServicesTest, TheTurnedSizeFollowsTheAngleAndTheGrowth) {
    const struct {
        int w, h;
        double degrees;
        bool grow;
        int dw, dh;
    } cases[] = {
        {100, 50, 45, true, 108, 108},  {100, 100, 45, true, 142, 142}, {100, 50, 90, true, 50, 100},
        {100, 50, -90, true, 50, 100},  {100, 50, 270, true, 50, 100},  {10, 10, 180, true, 10, 10},
        {100, 50, 180, true, 100, 50},  {100, 50, 0, true, 100, 50},    {100, 50, 360, true, 100, 50},
        {4, 2, 30, true, 6, 4},         {4, 2, 45, true, 6, 6},         {100, 50, 45, false, 100, 50},
        {100, 50, 90, false, 100, 50},  {10, 10, 180, false, 10, 10},   {3, 7, 33, false, 3, 7},
        {5, 2, 90, true, 3, 6},         {1, 1, 45, true, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3, growth %4").arg(c.w).arg(c.h).arg(c.degrees).arg(c.grow).toStdString());
        const PicturePtr turned = Turned(Filled(c.w, c.h, qRgb(200, 0, 0)), c.degrees, c.grow);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->Width(), c.dw);
        EXPECT_EQ(turned->Height(), c.dh);
        const PicEditServices::TurnMargins m = PicEditServices::TurnMarginsFor(c.w, c.h, ChangeAngleToRadian(c.degrees), c.grow);
        EXPECT_EQ(c.w + 2 * m.x, c.dw);
        EXPECT_EQ(c.h + 2 * m.y, c.dh);
    }
    // 100 x 50 at 90 degrees: the canvas shrinks sideways and grows upwards.
    const PicEditServices::TurnMargins m = PicEditServices::TurnMarginsFor(100, 50, ChangeAngleToRadian(90), true);
    EXPECT_EQ(m.x, -25);
    EXPECT_EQ(m.y, 25);
}

// Angle 0 hands back the source's pixels (and mask), with growth as well; so does an angle that
// is not a number.
TEST(PicEditServicesTest, AngleZeroAndANonFiniteAngleGiveTheSourcePixels) {
    for (const bool masked : {false, true}) {
        const PicturePtr source = Patterned(23, 17, masked);
        for (const double radian : {0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
            for (const bool grow : {false, true}) {
                SCOPED_TRACE(QStringLiteral("masked %1, angle %2, growth %3").arg(masked).arg(radian).arg(grow).toStdString());
                const PicturePtr turned = TurnPictureWithRadian(source, radian, grow, Color(0, 0, 255));
                ASSERT_TRUE(turned);
                EXPECT_NE(turned, source);
                EXPECT_TRUE(SamePicture(turned, source));
            }
        }
    }
}

// Quarter and half turns copy pixels: they equal the quarter-turn and flip steps, also for sizes
// whose margins are odd (the turned picture then sits on whole pixels, the rest background), and
// on pictures large enough to be shared out in bands.
TEST(PicEditServicesTest, QuarterAndHalfTurnsEqualTheQuarterTurnsAndFlips) {
    const struct {
        int w, h;
        bool masked;
    } sizes[] = {{6, 4, false}, {5, 3, true}, {40, 40, false}, {301, 199, true}, {1, 1, false}};
    for (const auto& size : sizes) {
        const PicturePtr source = Patterned(size.w, size.h, size.masked);
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.w).arg(size.h).toStdString());
        const PicturePtr left = RunStep(std::make_shared<TPicEditTurn>(source, false));
        const PicturePtr right = RunStep(std::make_shared<TPicEditTurn>(source, true));
        const PicturePtr over = RunStep(std::make_shared<TPicEditReflect>(source, true, true));
        ASSERT_TRUE(left && right && over);
        EXPECT_TRUE(SamePicture(Turned(source, 90, true), left)) << "90 degrees is a quarter turn counter-clockwise";
        EXPECT_TRUE(SamePicture(Turned(source, -270, true), left));
        EXPECT_TRUE(SamePicture(Turned(source, 270, true), right)) << "270 degrees is a quarter turn clockwise";
        EXPECT_TRUE(SamePicture(Turned(source, -90, true), right));
        EXPECT_TRUE(SamePicture(Turned(source, 180, true), over)) << "180 degrees flips both ways";
        EXPECT_TRUE(SamePicture(Turned(source, 180, false), over));
        EXPECT_TRUE(SamePicture(Turned(source, 360, false), source));
    }
    // 5 x 2 turned a quarter with growth: a 3 x 6 canvas, the turned 2 x 5 picture at (0, 0) and
    // background in the last column and row.
    const PicturePtr thin = Patterned(5, 2);
    const PicturePtr turned = Turned(thin, 90, true, Color(0, 0, 255));
    ASSERT_TRUE(turned);
    ASSERT_EQ(turned->Width(), 3);
    ASSERT_EQ(turned->Height(), 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x) {
            const QRgb expected = (x < 2 && y < 5) ? PatternPixel(4 - y, x) : qRgb(0, 0, 255);
            EXPECT_EQ(At(turned, x, y), expected) << x << "," << y;
        }
}

// What the turned picture leaves uncovered takes the background colour (opaque, whatever its
// alpha), and the picture's inside keeps its colour.
TEST(PicEditServicesTest, UncoveredCornersTakeTheBackgroundColour) {
    const PicturePtr red = Filled(40, 40, qRgb(255, 0, 0));
    const struct {
        bool grow;
        Color background;
    } cases[] = {{true, Color(0, 0, 255)}, {false, Color(0, 0, 255)}, {true, Color(10, 200, 30, 128)}, {false, Color()}};
    for (const auto& c : cases) {
        const PicturePtr turned = Turned(red, 45, c.grow, c.background);
        ASSERT_TRUE(turned);
        const QRgb background = qRgb(c.background.Red, c.background.Green, c.background.Blue);
        const int w = turned->Width(), h = turned->Height();
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(At(turned, corner.x(), corner.y()), background) << corner.x() << "," << corner.y();
        EXPECT_EQ(At(turned, w / 2, h / 2), qRgb(255, 0, 0));
        // The edge between them is blended: some pixel lies strictly between the two colours.
        bool blended = false;
        for (int x = 0; x < w / 2 && !blended; ++x) {
            const QRgb p = At(turned, x, h / 2 - 16);
            blended = qRed(p) > c.background.Red && qRed(p) < 255;
        }
        EXPECT_TRUE(blended);
        EXPECT_FALSE(turned->HasMask());
    }
}

// A positive angle turns counter-clockwise on the screen: the mark at the middle of the top edge
// moves up and to the left by 30 degrees (and to the right for -30).
TEST(PicEditServicesTest, APositiveAngleTurnsCounterClockwise) {
    for (const double degrees : {30.0, -30.0}) {
        PicturePtr source = Filled(41, 41, qRgb(0, 0, 0));
        for (int y = 1; y <= 4; ++y)
            for (int x = 19; x <= 22; ++x) source->Image().setPixel(x, y, qRgb(255, 255, 255));
        const PicturePtr turned = Turned(source, degrees, false);
        ASSERT_TRUE(turned);
        // The brightest point's centre: the mark's centre (21, 3.5) about the centre (20.5, 20.5).
        double sx = 0, sy = 0, sum = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x) {
                const double v = qRed(At(turned, x, y));
                sx += v * (x + 0.5), sy += v * (y + 0.5), sum += v;
            }
        ASSERT_GT(sum, 0);
        const double r = degrees * M_PI / 180;
        const double dx = 0.5, dy = -17.5;  // the mark's offset from the centre
        // Counter-clockwise on a screen whose y points down.
        const double ex = 20.5 + dx * std::cos(r) + dy * std::sin(r), ey = 20.5 - dx * std::sin(r) + dy * std::cos(r);
        EXPECT_NEAR(sx / sum, ex, 0.3) << degrees;
        EXPECT_NEAR(sy / sum, ey, 0.3) << degrees;
        if (degrees > 0) {
            EXPECT_LT(sx / sum, 20.5);
        } else {
            EXPECT_GT(sx / sum, 20.5);
        }
    }
}

// A mask turns with its picture: transparent parts stay transparent where the picture lands, the
// background around it is opaque, and colours are blended by their opacity.
TEST(PicEditServicesTest, AMaskTurnsWithItsPicture) {
    PicturePtr source = Filled(30, 30, qRgb(0, 200, 0));
    QImage& mask = source->Mask(true)->Image();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) mask.scanLine(y)[x] = x < 15 ? 0 : 255;  // right half transparent
    const PicturePtr turned = Turned(source, 30, true, Color(255, 0, 0));
    ASSERT_TRUE(turned);
    ASSERT_TRUE(turned->HasMask());
    const int w = turned->Width(), h = turned->Height();
    EXPECT_EQ(MaskAt(turned, 0, 0), 0) << "the background is opaque";
    EXPECT_EQ(At(turned, 0, 0), qRgb(255, 0, 0));
    // The left half of the source lies left of the centre, the transparent half right of it.
    EXPECT_EQ(MaskAt(turned, w / 2 - 6, h / 2), 0);
    EXPECT_EQ(At(turned, w / 2 - 6, h / 2), qRgb(0, 200, 0));
    EXPECT_EQ(MaskAt(turned, w / 2 + 6, h / 2), 255);
    // Transparent green next to opaque background does not tint the edge between them: the
    // partly opaque pixels there are the background's colour.
    int partly = 0;
    for (int y = h / 2 - 3; y <= h / 2 + 3; ++y)
        for (int x = w / 2 + 4; x < w; ++x) {
            if (MaskAt(turned, x, y) == 255 || MaskAt(turned, x, y) == 0) continue;
            ++partly;
            EXPECT_EQ(At(turned, x, y), qRgb(255, 0, 0)) << x << "," << y;
        }
    EXPECT_GT(partly, 0);
}

// A masked picture turns as its premultiplied pixels would turn on their own: the same blend of
// the same premultiplied taps, then the colour unpremultiplied (white where nothing shows) and the
// opacity put in the mask. The vector loops (SSE2, and AVX2 two pixels a step where the
// processor has it) and the portable loops give those bytes at every angle (also nearly level and
// nearly upright ones, whose tiles reach over many source rows or few), size (also sizes
// shared out in bands, odd widths and odd spans of inside columns) and background, with mask
// levels of every value and with only the extreme ones (0, 1, 254, 255); unmasked pictures agree
// between the two too.
TEST(PicEditServicesTest, AMaskedTurnBlendsThePremultipliedPixels) {
    const auto premultipliedAlone = [](const PicturePtr& source) {
        PicturePtr alone = Picture::New(source->Width(), source->Height());
        for (int y = 0; y < source->Height(); ++y)
            for (int x = 0; x < source->Width(); ++x)
                alone->Image().setPixel(x, y, qPremultiply((At(source, x, y) & 0x00FFFFFFu) | (uint32_t(255 - MaskAt(source, x, y)) << 24)));
        return alone;
    };
    const auto pictureForm = [](const PicturePtr& premultiplied) {
        PicturePtr out = Picture::New(premultiplied->Width(), premultiplied->Height());
        QImage& mask = out->Mask(true)->Image();
        for (int y = 0; y < out->Height(); ++y)
            for (int x = 0; x < out->Width(); ++x) {
                const QRgb p = At(premultiplied, x, y);
                mask.scanLine(y)[x] = uchar(255 - qAlpha(p));
                out->Image().setPixel(x, y, qAlpha(p) == 0 ? 0xFFFFFFFFu : (qUnpremultiply(p) | 0xFF000000u));
            }
        return out;
    };
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {2, 3}, {17, 9}, {37, 23}, {301, 199}, {258, 131}, {700, 45}};
    const auto withExtremeLevels = [](PicturePtr picture) {
        constexpr uchar kLevels[] = {0, 1, 254, 255, 1, 0, 255, 254, 0};
        QImage& mask = picture->Mask(true)->Image();
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x) mask.scanLine(y)[x] = kLevels[(x * 5 + y * 3 + x * y) % 9];
        return picture;
    };
    for (const auto& size : sizes)
        for (const double degrees : {30.0, -45.0, 7.5, 123.0, 0.4, 89.6})
            for (const bool grow : {true, false})
                for (const bool extremes : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("%1x%2 at %3, growth %4, extreme levels %5").arg(size.w).arg(size.h).arg(degrees).arg(grow).arg(extremes).toStdString());
                    const Color background = grow ? Color(10, 200, 30) : Color(255, 255, 255);
                    const PicturePtr masked = extremes ? withExtremeLevels(Patterned(size.w, size.h, false)) : Patterned(size.w, size.h, true);
                    const PicturePtr opaque = Patterned(size.w, size.h, false);
                    const PicturePtr expected = pictureForm(Turned(premultipliedAlone(masked), degrees, grow, background));
                    const PicturePtr vector = Turned(masked, degrees, grow, background);
                    const PicturePtr vectorOpaque = Turned(opaque, degrees, grow, background);
                    const ScopedHook<&PicEditGeometry::SetVectorPathsForTesting> paths(false);
                    const PicturePtr portable = Turned(masked, degrees, grow, background);
                    const PicturePtr portableOpaque = Turned(opaque, degrees, grow, background);
                    EXPECT_TRUE(SamePicture(vector, expected));
                    EXPECT_TRUE(SamePicture(portable, expected));
                    EXPECT_TRUE(SamePicture(vectorOpaque, portableOpaque));
                    ASSERT_TRUE(vectorOpaque);
                    EXPECT_FALSE(vectorOpaque->HasMask());
                }
}

// The cancel flag stops the turn (no picture); the progress rises to 100 and never falls.
TEST(PicEditServicesTest, TheTurnHonoursItsCancelFlagAndReportsRisingProgress) {
    const PicturePtr source = Patterned(400, 300);
    std::atomic<bool> cancel{true};
    PicEditServices::Control stopped;
    stopped.cancel = &cancel;
    EXPECT_EQ(TurnPictureWithRadian(source, 0.5, true, Color(), stopped), nullptr);

    std::vector<int32_t> seen;
    PicEditServices::Control watched;
    watched.progress = [&seen](int32_t percent) { seen.push_back(percent); };
    ASSERT_TRUE(TurnPictureWithRadian(source, 0.5, true, Color(), watched));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(Rising(seen));
    EXPECT_EQ(seen.back(), 100);
    EXPECT_EQ(TurnPictureWithRadian(nullptr, 0.5, true, Color()), nullptr);
}

TEST(PicEditServicesTest, ThePixelChangesAddAndShiftWithinTheirLimits) {
    const struct {
        const char* what;
        QRgb pixel;
        float h, s, v;
        QRgb expected;
    } hsv[] = {
        {"red +0.5 becomes cyan", qRgb(255, 0, 0), 0.5f, 1, 1, qRgb(0, 255, 255)},
        {"a full turn keeps the colour", qRgb(30, 120, 200), 1.0f, 1, 1, qRgb(30, 120, 200)},
        {"a third turns red to green", qRgb(255, 0, 0), 1.0f / 3, 1, 1, qRgb(0, 255, 0)},
        {"a negative shift wraps", qRgb(255, 0, 0), -1.0f / 3, 1, 1, qRgb(0, 0, 255)},
        {"value held to 1", qRgb(100, 50, 50), 0, 1, 3, qRgb(255, 128, 128)},
        {"saturation held to 1", qRgb(200, 100, 100), 0, 5, 1, qRgb(200, 0, 0)},
        {"saturation 0 gives grey", qRgb(200, 100, 100), 0, 0, 1, qRgb(200, 200, 200)},
        {"a negative factor holds to 0", qRgb(200, 100, 100), 0, 1, -2, qRgb(0, 0, 0)},
        {"a factor that is no number holds to 0", qRgb(200, 100, 100), 0, std::nanf(""), 1, qRgb(200, 200, 200)},
        {"an endless shift keeps the hue", qRgb(200, 100, 100), std::numeric_limits<float>::infinity(), 1, 1, qRgb(200, 100, 100)},
        {"black stays black", qRgb(0, 0, 0), 0.3f, 2, 2, qRgb(0, 0, 0)},
    };
    for (const auto& c : hsv) EXPECT_EQ(QColor(PicEditServices::ChangePixelHSV(c.pixel, c.h, c.s, c.v)), QColor(c.expected)) << c.what;
    EXPECT_EQ(qAlpha(PicEditServices::ChangePixelHSV(qRgba(255, 0, 0, 77), 0.5f, 1, 1)), 77) << "the alpha byte stays";

    const struct {
        QRgb pixel;
        int r, g, b;
        QRgb expected;
    } rgb[] = {
        {qRgb(100, 100, 100), 10, 0, -10, qRgb(110, 100, 90)},
        {qRgb(250, 5, 128), 10, -10, 0, qRgb(255, 0, 128)},
        {qRgb(1, 2, 3), INT_MAX, INT_MIN, 0, qRgb(255, 0, 3)},
        {qRgb(0, 255, 0), -300, 300, 255, qRgb(0, 255, 255)},
    };
    for (const auto& c : rgb) EXPECT_EQ(QColor(PicEditServices::ChangePixelRGB(c.pixel, c.r, c.g, c.b)), QColor(c.expected));
    EXPECT_EQ(qAlpha(PicEditServices::ChangePixelRGB(qRgba(1, 2, 3, 9), 5, 5, 5)), 9);
}

// The picture operations change every pixel in place (the mask stays), stop at a cancel and do
// nothing without a picture.
TEST(PicEditServicesTest, TheColourChangesChangeTheWholePictureInPlace) {
    for (const int side : {3, 500}) {
        PicturePtr picture = Filled(side, side, qRgb(255, 0, 0));
        picture->Mask(true)->Image().fill(40);
        ASSERT_TRUE(PicEditServices::ChangeColorHSV(picture, 0.5f, 1, 1));
        EXPECT_EQ(At(picture, 0, 0), qRgb(0, 255, 255));
        EXPECT_EQ(At(picture, side - 1, side - 1), qRgb(0, 255, 255));
        EXPECT_EQ(MaskAt(picture, side - 1, side - 1), 40);
        ASSERT_TRUE(PicEditServices::ChangeColorRGB(picture, 10, -10, -300));
        EXPECT_EQ(At(picture, side / 2, side / 2), qRgb(10, 245, 0));
    }
    std::atomic<bool> cancel{true};
    PicEditServices::Control stopped;
    stopped.cancel = &cancel;
    PicturePtr untouched = Filled(50, 50, qRgb(1, 2, 3));
    EXPECT_FALSE(PicEditServices::ChangeColorRGB(untouched, 10, 10, 10, stopped));
    EXPECT_FALSE(PicEditServices::ChangeColorHSV(untouched, 0.1f, 1, 1, stopped));
    EXPECT_EQ(At(untouched, 0, 0), qRgb(1, 2, 3));
    EXPECT_FALSE(PicEditServices::ChangeColorHSV(nullptr, 0.1f, 1, 1));
    EXPECT_FALSE(PicEditServices::ChangeColorRGB(nullptr, 1, 1, 1));
}

// The picture is drawn centred, as large as fits but never larger than the largest scale; a scale
// of 0 or below draws nothing.
TEST(PicEditServicesTest, PaintPictureCentresThePictureWithinTheLargestScale) {
    const struct {
        int pw, ph, gw, gh;
        double largest;
        QRect expected;
    } cases[] = {
        {100, 100, 200, 100, 1, QRect(50, 0, 100, 100)}, {100, 100, 200, 100, 4, QRect(50, 0, 100, 100)},
        {100, 100, 50, 50, 1, QRect(0, 0, 50, 50)},      {100, 50, 300, 200, 1.5, QRect(75, 62, 150, 75)},
        {100, 100, 200, 100, 0, QRect()},                {100, 100, 200, 100, -1, QRect()},
        {100, 100, 200, 100, std::nan(""), QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 into %3x%4, at most %5").arg(c.pw).arg(c.ph).arg(c.gw).arg(c.gh).arg(c.largest).toStdString());
        PicturePtr area = Filled(c.gw, c.gh, qRgb(255, 255, 255));
        const QRect drawn = PicEditServices::PaintPicture(&area->Graphics(), Filled(c.pw, c.ph, qRgb(255, 0, 0)), c.largest);
        EXPECT_EQ(drawn, c.expected);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(area->Image(), Filled(c.gw, c.gh, qRgb(255, 255, 255))->Image()) << "nothing is drawn";
            continue;
        }
        EXPECT_EQ(At(area, c.expected.center().x(), c.expected.center().y()), qRgb(255, 0, 0));
        if (c.expected.left() > 0) {
            EXPECT_EQ(At(area, c.expected.left() - 1, c.expected.center().y()), qRgb(255, 255, 255));
        }
        if (c.expected.top() > 0) {
            EXPECT_EQ(At(area, c.expected.center().x(), c.expected.top() - 1), qRgb(255, 255, 255));
        }
    }
    PicturePtr area = Filled(10, 10, qRgb(255, 255, 255));
    EXPECT_TRUE(PicEditServices::PaintPicture(&area->Graphics(), nullptr, 1).isEmpty());
    EXPECT_TRUE(PicEditServices::PaintPicture(nullptr, area, 1).isEmpty());
}

// The copy: an equal picture of its own; nothing for nothing.
TEST(PicEditServicesTest, CopyPictureGivesAnEqualPictureOfItsOwn) {
    for (const int side : {1, 1200}) {
        const PicturePtr source = Patterned(side, side / 2 + 1);
        const PicturePtr copy = PicEditServices::CopyPicture(source);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->Image(), source->Image());
        copy->Image().setPixel(0, 0, qRgb(1, 2, 3));
        EXPECT_EQ(At(source, 0, 0), PatternPixel(0, 0));
    }
    EXPECT_EQ(PicEditServices::CopyPicture(nullptr), nullptr);
}

}  // namespace
