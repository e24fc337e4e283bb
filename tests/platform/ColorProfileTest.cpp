// The turn of a picture's pixels from its profile into sRGB: the colours as the profile gives
// them, the transparency as it was (of 8 and of 16 bits a component); pictures without an RGB
// profile other than sRGB stay as they are.
#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>

#include <cstdlib>

#include "platform/ColorProfile.h"

namespace {

// One Adobe RGB colour at four opacities, then a second colour opaque.
QImage ColorProfileRow(QImage::Format format) {
    QImage image(5, 1, format);
    const int alphas[] = {255, 200, 128, 1};
    for (int x = 0; x < 4; ++x) image.setPixelColor(x, 0, QColor(60, 170, 70, alphas[x]));
    image.setPixelColor(4, 0, QColor(200, 40, 90));
    return image;
}

// The colour of the opaque pixel as sRGB shows it.
QColor ColorProfileSrgb(QColor adobe) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(adobe);
    one.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    return one.convertedToColorSpace(QColorSpace(QColorSpace::SRgb)).pixelColor(0, 0);
}

}  // namespace

TEST(ColorProfileTest, TheTurnIntoSrgbKeepsTheTransparency) {
    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    ASSERT_TRUE(ColorProfile::NeedsConversion(adobe));
    const QColor green = ColorProfileSrgb(QColor(60, 170, 70)), red = ColorProfileSrgb(QColor(200, 40, 90));
    ASSERT_GT(std::abs(green.red() - 60), 10) << "the two readings differ";
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA64}) {
        SCOPED_TRACE(int(format));
        const QImage row = ColorProfileRow(format);
        const QImage srgb = ColorProfile::ToSrgb(row, adobe);
        ASSERT_EQ(srgb.size(), row.size());
        EXPECT_TRUE(srgb.hasAlphaChannel());
        EXPECT_FALSE(srgb.colorSpace().isValid()) << "the pixels are sRGB and carry no profile";
        const int alphas[] = {255, 200, 128, 1};
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            const QColor got = srgb.pixelColor(x, 0);
            EXPECT_NEAR(got.alpha(), alphas[x], 1);
            if (alphas[x] < 100) continue;  // little left of the colour to compare
            EXPECT_NEAR(got.red(), green.red(), 3);
            EXPECT_NEAR(got.green(), green.green(), 3);
            EXPECT_NEAR(got.blue(), green.blue(), 3);
        }
        const QColor opaque = srgb.pixelColor(4, 0);
        EXPECT_EQ(opaque.alpha(), 255);
        EXPECT_NEAR(opaque.red(), red.red(), 2);
        EXPECT_NEAR(opaque.green(), red.green(), 2);
        EXPECT_NEAR(opaque.blue(), red.blue(), 2);
    }
    // Nothing to turn: the image itself.
    const QImage row = ColorProfileRow(QImage::Format_ARGB32);
    QByteArray grey = QColorSpace(QColorSpace::SRgb).iccProfile();
    grey.replace(16, 4, "GRAY");
    for (const QByteArray& none : {QByteArray(), QColorSpace(QColorSpace::SRgb).iccProfile(), grey, QByteArray("junk")})
        EXPECT_EQ(ColorProfile::ToSrgb(row, none).constBits(), row.constBits());
}
