// The two derived picture forms: white-as-transparent copies and veils, drawn through Graphics.
#include <gtest/gtest.h>

#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace {

// Pixel 0 is never drawn and keeps the white of a new picture, so it is the one that must let the
// target show through.
TEST(PictureForms, WhiteAsTransparentLeavesTheBackgroundAndKeepsEveryOtherPixel) {
    const PicturePtr icon = Picture::New(4, 1);
    ASSERT_TRUE(icon);
    Graphics& g = icon->Graphics();
    g.SetPixel(1, 0, RGB(255, 0, 0));
    g.SetPixel(2, 0, RGB(254, 255, 255));  // near-white is a colour, not the background
    g.SetPixel(3, 0, RGB(0, 0, 0));

    const PicturePtr clear = icon->WithWhiteTransparent();
    ASSERT_TRUE(clear);
    EXPECT_FALSE(icon->HasMask()) << "the source is left as it was";

    const PicturePtr target = Picture::New(4, 1);
    ASSERT_TRUE(target);
    // A blue ground tells a transparent pixel from one drawn white.
    target->Image().fill(qRgb(0, 0, 200));
    target->Graphics().DrawPicture(*clear, 0, 0);
    const struct {
        int x;
        Color expected;
    } cases[] = {{0, RGB(0, 0, 200)}, {1, RGB(255, 0, 0)}, {2, RGB(254, 255, 255)}, {3, RGB(0, 0, 0)}};
    for (const auto& c : cases) {
        const Color got = target->Graphics().Pixel(c.x, 0);
        EXPECT_EQ(got.Red, c.expected.Red) << c.x;
        EXPECT_EQ(got.Green, c.expected.Green) << c.x;
        EXPECT_EQ(got.Blue, c.expected.Blue) << c.x;
    }
}

// In a mask 0 is opaque and 255 transparent. Pixel 0 is coloured and keeps its level of 100; pixel
// 1 is still white and goes from 0 to 255, in the copy only.
TEST(PictureForms, WhiteAsTransparentKeepsAnExistingMaskAndRefusesMasks) {
    const PicturePtr icon = Picture::New(2, 1);
    ASSERT_TRUE(icon);
    icon->Image().setPixel(0, 0, qRgb(10, 20, 30));
    icon->Mask(true)->Image().scanLine(0)[0] = 100;
    const PicturePtr clear = icon->WithWhiteTransparent();
    ASSERT_TRUE(clear && clear->HasMask());
    EXPECT_EQ(clear->Mask(false)->Image().constScanLine(0)[0], 100);
    EXPECT_EQ(clear->Mask(false)->Image().constScanLine(0)[1], 255);
    EXPECT_EQ(icon->Mask(false)->Image().constScanLine(0)[1], 0) << "the source mask is not touched";
    // A mask is itself a picture but has no mask of its own, so the call gives null.
    EXPECT_EQ(icon->Mask(false)->WithWhiteTransparent(), nullptr);
}

// The veil's level is its transparency, so about 128/255 of the ground remains under black: 200 *
// 128 / 255 is about 100, and 255 gives 128. The tolerance of 2 allows for rounding in the blend.
TEST(PictureForms, HalfVeilDarkensWhatLiesUnderIt) {
    const PicturePtr veil = Picture::NewVeil(3, 2, RGB(0, 0, 0), 128);
    ASSERT_TRUE(veil);
    ASSERT_TRUE(veil->HasMask());
    const struct {
        QRgb under;
        int expected;
    } cases[] = {{qRgb(255, 255, 255), 128}, {qRgb(200, 200, 200), 100}, {qRgb(0, 0, 0), 0}};
    for (const auto& c : cases) {
        const PicturePtr target = Picture::New(3, 2);
        ASSERT_TRUE(target);
        target->Image().fill(c.under);
        target->Graphics().DrawPicture(*veil, 0, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_NEAR(target->Graphics().Pixel(x, y).Red, c.expected, 2) << qRed(c.under) << " at " << x << "," << y;
    }
    EXPECT_EQ(Picture::NewVeil(0, 5, RGB(0, 0, 0), 128), nullptr);
    // A level of -20 becomes 0, which is fully opaque.
    const PicturePtr opaque = Picture::NewVeil(1, 1, RGB(9, 8, 7), -20);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->Mask(false)->Image().constScanLine(0)[0], 0) << "levels are clamped";
}

}  // namespace
