// The one HSV model: every 24-bit colour goes to HSV and back unchanged in both precisions (the
// scripts' double one, and the single one of the picture colour change, with its rounding), the
// two precisions agree, and the worked colours read as the hexcone says.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ColorHSV.h"

namespace {

TEST(ColorHSVTest, EveryColourComesBackInBothPrecisions) {
    int doubleMisses = 0, floatMisses = 0;
    double widest = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const Color c(r, g, b);
                const ColorHSVValue hsv = ColorToHSV(c);
                const Color back = ColorFromHSV(hsv.h, hsv.s, hsv.v);
                doubleMisses += back.Red != r || back.Green != g || back.Blue != b;

                const ColorHSVModel::HSV<float> single = ColorHSVModel::FromRGB<float>(r, g, b);
                widest = std::max({widest, std::fabs(single.h - hsv.h), std::fabs(single.s - hsv.s),
                                   std::fabs(single.v - hsv.v)});
                float red, green, blue;
                ColorHSVModel::ToRGB<float>(single.h, single.s, single.v, red, green, blue);
                const auto byte = [](float x) { return int(std::lround(x * 255.0f)); };
                floatMisses += byte(red) != r || byte(green) != g || byte(blue) != b;
            }
    EXPECT_EQ(doubleMisses, 0);
    EXPECT_EQ(floatMisses, 0);
    EXPECT_LT(widest, 1e-6);
}

TEST(ColorHSVTest, WorkedColours) {
    const struct {
        Color colour;
        double h, s, v;
    } cases[] = {
        {Color(255, 0, 0), 0, 1, 1},
        {Color(0, 255, 0), 1.0 / 3, 1, 1},
        {Color(0, 0, 255), 2.0 / 3, 1, 1},
        {Color(255, 0, 255), 5.0 / 6, 1, 1},
        {Color(128, 128, 128), 0, 0, 128 / 255.0},  // a grey has hue 0
        {Color(0, 0, 0), 0, 0, 0},
        {Color(200, 100, 100), 0, 0.5, 200 / 255.0},
    };
    for (const auto& c : cases) {
        const ColorHSVValue hsv = ColorToHSV(c.colour);
        EXPECT_NEAR(hsv.h, c.h, 1e-12);
        EXPECT_NEAR(hsv.s, c.s, 1e-12);
        EXPECT_NEAR(hsv.v, c.v, 1e-12);
    }
    // Out-of-range components are held to 0..1, a hue of 1 is red again, NaN reads 0.
    const Color red = ColorFromHSV(1, 1, 1), held = ColorFromHSV(-3, 2, 7), none = ColorFromHSV(NAN, NAN, NAN);
    EXPECT_EQ(red.Red * 65536 + red.Green * 256 + red.Blue, 0xFF0000);
    EXPECT_EQ(held.Red * 65536 + held.Green * 256 + held.Blue, 0xFF0000);
    EXPECT_EQ(none.Red * 65536 + none.Green * 256 + none.Blue, 0);
}

}  // namespace
