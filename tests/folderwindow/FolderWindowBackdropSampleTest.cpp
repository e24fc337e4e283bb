// The page thumbnail's sampling of a large grid: the size QImage::scaled would give, and every
// target pixel taken from the source pixel its centre falls on, whatever the proportions.
#include "folderwindow/FolderWindowBackdropSample.h"

#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include "support/ImageCompare.h"

#include <cmath>
#include <vector>

namespace {

// Each pixel names its own place: red and green the low bytes of x and y, blue their high bits.
QImage Addressed(const QSize& size, QImage::Format format) {
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

TEST(FolderWindowBackdropSample, EveryPixelComesFromUnderItsCentre) {
    struct Case {
        QSize source;
        QImage::Format format;
    };
    const std::vector<Case> cases = {
        {{3840, 2160}, QImage::Format_ARGB32_Premultiplied},
        {{1000, 300}, QImage::Format_RGB32},
        {{300, 1000}, QImage::Format_ARGB32_Premultiplied},
        {{513, 7}, QImage::Format_ARGB32},
        {{2000, 2000}, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.source.width()).arg(c.source.height()).toStdString());
        const QImage source = Addressed(c.source, c.format);
        const QImage sampled = FolderWindowBackdropSample::Shrink(source, 512);
        ASSERT_EQ(sampled.size(), source.scaled(512, 512, Qt::KeepAspectRatio, Qt::FastTransformation).size());
        EXPECT_EQ(sampled.format(), c.format == QImage::Format_ARGB32_Premultiplied ? QImage::Format_ARGB32 : c.format);
        const double stepX = double(source.width()) / sampled.width();
        const double stepY = double(source.height()) / sampled.height();
        int wrong = 0;
        for (int y = 0; y < sampled.height(); ++y)
            for (int x = 0; x < sampled.width(); ++x) {
                const QRgb p = sampled.pixel(x, y);
                const int sx = qRed(p) | ((qBlue(p) >> 4) << 8);
                const int sy = qGreen(p) | ((qBlue(p) & 0xF) << 8);
                // The centre of the target pixel lies inside the source pixel taken.
                const double cx = (x + 0.5) * stepX;
                const double cy = (y + 0.5) * stepY;
                if (!(sx <= cx && cx <= sx + 1) || !(sy <= cy && cy <= sy + 1)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A premultiplied picture with translucent pixels keeps its colours (straight alpha out).
TEST(FolderWindowBackdropSample, TranslucentPremultipliedPixelsKeepTheirColours) {
    QImage straight(1200, 600, QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x)
            straight.setPixel(x, y, qRgba((x / 100) * 20, 200, (y / 100) * 40, x < 600 ? 255 : 128));
    const QImage sampled =
        FolderWindowBackdropSample::Shrink(straight.convertToFormat(QImage::Format_ARGB32_Premultiplied), 512);
    ASSERT_EQ(sampled.size(), QSize(512, 256));
    // Each pixel against the straight colour under its centre; premultiplying at half alpha
    // rounds each channel, so within 2.
    QImage expected(sampled.size(), QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            expected.setPixel(x, y, straight.pixel(int((x + 0.5) * 1200 / 512), int((y + 0.5) * 600 / 256)));
    EXPECT_LE(LargestChannelDifference(expected, sampled), 2);
    EXPECT_EQ(qAlpha(sampled.pixel(10, 10)), 255);
    EXPECT_EQ(qAlpha(sampled.pixel(500, 10)), 128);
}

TEST(FolderWindowBackdropSample, SmallAndOtherPicturesComeBackOrScaled) {
    const QImage small = Addressed(QSize(512, 300), QImage::Format_RGB32);
    EXPECT_EQ(FolderWindowBackdropSample::Shrink(small, 512).cacheKey(), small.cacheKey()) << "not copied";
    EXPECT_TRUE(FolderWindowBackdropSample::Shrink(QImage(), 512).isNull());
    // Another depth: QImage's own scaling, the same size.
    QImage grey(1024, 100, QImage::Format_Grayscale8);
    grey.fill(128);
    const QImage scaled = FolderWindowBackdropSample::Shrink(grey, 512);
    EXPECT_EQ(scaled.size(), QSize(512, 50));
    EXPECT_EQ(qGray(scaled.pixel(100, 20)), 128);
}

}  // namespace
