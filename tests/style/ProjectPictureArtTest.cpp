#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "themeart/ProjectPictureArt.h"

namespace {

// The largest difference of one channel between the two pictures (as ARGB); -1 for other sizes.
int LargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
        }
    }
    return largest;
}

// The committed pictures are what the generator draws: a picture changed by hand, or a generator
// changed without drawing again, shows here. Another CPU's blending may round a level or two
// differently; the JPEG's own loss is allowed for.
TEST(ProjectPictureArtTest, CommittedFilesAreTheGeneratorsOutput) {
    const QStringList names = ThemeArt::ProjectPictureFileNames();
    EXPECT_EQ(names.size(), 41) << "the 47 pictures less the search field's six pieces";
    EXPECT_TRUE(names.contains(QStringLiteral(" PicLock.png")));
    EXPECT_FALSE(names.contains(QStringLiteral("PicLock.png")));
    for (const QString& name : names) {
        const QImage drawn = ThemeArt::DrawProjectPicture(name);
        ASSERT_FALSE(drawn.isNull()) << name.toStdString();
        QImageReader reader(QStringLiteral(TAVRA_SOURCE_DIR "/resources/") + name);
        const QString format = QString::fromLatin1(reader.format());
        const QImage committed = reader.read();
        ASSERT_FALSE(committed.isNull()) << name.toStdString() << ": " << reader.errorString().toStdString();
        const bool jpeg = name.endsWith(QLatin1String(".jpg"));
        EXPECT_EQ(format, jpeg ? QStringLiteral("jpeg") : QStringLiteral("png"));
        const int difference = LargestDifference(drawn, committed);
        EXPECT_GE(difference, 0) << name.toStdString() << ": size";
        EXPECT_LE(difference, jpeg ? 48 : 2) << name.toStdString();
        // Masks are grey, opaque pictures are opaque, and icons have transparent corners.
        if (name.endsWith(QLatin1String("Mask.png")) || name.endsWith(QLatin1String("_mask.png")))
            EXPECT_TRUE(committed.isGrayscale()) << name.toStdString();
    }
    EXPECT_TRUE(ThemeArt::DrawProjectPicture(QStringLiteral("PicLock.png")).isNull());
    EXPECT_EQ(qAlpha(ThemeArt::DrawProjectPicture(QStringLiteral("PicButtonBack.png")).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(ThemeArt::DrawProjectPicture(QStringLiteral("tavra420about.png")).pixel(0, 0)), 255);
}

}  // namespace
