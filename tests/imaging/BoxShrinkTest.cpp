// Area-averaging shrink of previews: exact means, uniform pictures kept uniform, alpha averaged
// premultiplied, and close to Qt's smooth scaling on photo-like content.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "imaging/BoxShrink.h"

namespace {

// The loops run over a's size and read b at the same places, so b must be at least as large; the
// callers settle both sizes first. Alpha counts like the colour channels, and an empty a yields 0.
int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                worst = std::max(worst, std::abs(d));
        }
    return worst;
}

// Red climbs from left to right and green from top to bottom, while blue is a sawtooth with hard
// edges: in row 0 it is 252 at x = 36 and wraps to 3 at x = 37. The max with 1 keeps a width or
// height of one from dividing by zero.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), (x * 7 + y * 3) & 255));
    return image;
}

// No tolerance here: the weights of the source pixels under one output pixel must add up to
// exactly the whole, or a flat colour would drift by a level. From 750 to 256 each output pixel
// covers about 2.93 columns, so the weights are fractions. The 13x17 case keeps its size and must
// still give a picture.
TEST(BoxShrink, UniformStaysUniformAtAnyRatio) {
    // Odd ratios, one-pixel targets, a width of one and sizes past the 16-byte vector steps.
    const std::vector<std::pair<QSize, QSize>> cases = {
        {{750, 500}, {256, 171}}, {{1001, 667}, {7, 5}},   {{37, 23}, {36, 22}},   {{5, 5}, {1, 1}},
        {{1, 900}, {1, 256}},     {{900, 1}, {256, 1}},    {{13, 17}, {13, 17}},   {{4096, 3}, {3, 2}},
    };
    for (const QColor& colour : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(37, 201, 128)}) {
        for (const auto& [from, to] : cases) {
            QImage image(from, QImage::Format_RGB32);
            image.fill(colour);
            const QImage out = BoxShrink::Shrink(image, to);
            ASSERT_EQ(out.size(), to);
            QImage want(to, QImage::Format_RGB32);
            want.fill(colour);
            EXPECT_EQ(maxChannelDifference(out, want), 0) << from.width() << "x" << from.height() << " to " << to.width();
        }
    }
}

TEST(BoxShrink, MeansOfTheCoveredPixels) {
    // 3x2 blocks: every output pixel the exact mean of its block.
    QImage image(6, 4, QImage::Format_RGB32);
    // In the top left block red averages (0 + 40 + 80) * 2 / 6 = 40, green (0 + 60) * 3 / 6 = 30
    // and blue 3 * 255 / 6 = 127.5.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image.setPixel(x, y, qRgb(x * 40, y * 60, (x + y) % 2 ? 255 : 0));
    const QImage out = BoxShrink::Shrink(image, QSize(2, 2));
    ASSERT_EQ(out.size(), QSize(2, 2));
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx) {
            int r = 0, g = 0, b = 0;
            for (int y = by * 2; y < by * 2 + 2; ++y)
                for (int x = bx * 3; x < bx * 3 + 3; ++x) {
                    r += qRed(image.pixel(x, y));
                    g += qGreen(image.pixel(x, y));
                    b += qBlue(image.pixel(x, y));
                }
            const QRgb got = out.pixel(bx, by);
            // The tolerance is just over half a level, so a mean of 127.5 may round to 127 or 128
            // but a neighbour's pixel leaking in would fail.
            EXPECT_NEAR(qRed(got), r / 6.0, 0.51) << bx << "," << by;
            EXPECT_NEAR(qGreen(got), g / 6.0, 0.51) << bx << "," << by;
            EXPECT_NEAR(qBlue(got), b / 6.0, 0.51) << bx << "," << by;
        }

    // A fractional ratio: two source pixels 0 and 255 into one and a half each.
    QImage pair(3, 1, QImage::Format_RGB32);
    pair.setPixel(0, 0, qRgb(0, 0, 0));
    pair.setPixel(1, 0, qRgb(255, 255, 255));
    pair.setPixel(2, 0, qRgb(0, 0, 0));
    const QImage halves = BoxShrink::Shrink(pair, QSize(2, 1));
    EXPECT_NEAR(qRed(halves.pixel(0, 0)), 85, 1);  // (0 + 0.5 * 255) / 1.5
    EXPECT_NEAR(qRed(halves.pixel(1, 0)), 85, 1);
}

TEST(BoxShrink, CloseToQtSmoothScaling) {
    const QImage image = gradient(750, 500);
    for (const QSize to : {QSize(256, 171), QSize(300, 200), QSize(101, 67), QSize(749, 499)}) {
        const QImage ours = BoxShrink::Shrink(image, to);
        // The aspect ratio is ignored because 256x171 is not quite 3:2; keeping it could give Qt's
        // picture another size, and the comparison reads both at the same places.
        const QImage qt = image.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(ours.size(), to);
        EXPECT_EQ(ours.format(), QImage::Format_RGB32);
        EXPECT_LE(maxChannelDifference(ours, qt), 2) << to.width() << "x" << to.height();
    }
}

// Eight clear and eight opaque pixels give a mean alpha of 127.5. The premultiplied blue mean is
// the same, so dividing by alpha restores 255; averaging straight colours would instead leave red
// and blue near 127.
TEST(BoxShrink, AlphaAveragedPremultiplied) {
    // Left half transparent red, right half opaque blue: the red lends no colour.
    QImage image(8, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y) image.setPixel(x, y, x < 4 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
    const QImage out = BoxShrink::Shrink(image, QSize(1, 1));
    ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb p = out.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
    EXPECT_NEAR(qAlpha(p), 128, 1);
    EXPECT_EQ(qRed(p), 0);
    EXPECT_NEAR(qBlue(p), 255, 1);
}

TEST(BoxShrink, NothingToShrinkGivesNull) {
    const QImage image = gradient(10, 10);
    // An empty or negative target is refused, and so is one that grows in just one direction, such
    // as 11x5 from 10x10. An equal size is not, as the 13x17 case above shows.
    for (const QSize to : {QSize(0, 5), QSize(5, 0), QSize(11, 5), QSize(5, 11), QSize(-1, -1)})
        EXPECT_TRUE(BoxShrink::Shrink(image, to).isNull()) << to.width() << "x" << to.height();
    EXPECT_TRUE(BoxShrink::Shrink(QImage(), QSize(1, 1)).isNull());
}

}  // namespace
