#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "model/ProjectPictures.h"
#include "support/Sandbox.h"
#include "themeart/AppIconArt.h"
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
    // Every picture of the program's table, in its order, under its exact file name.
    QStringList table;
    for (int i = 0; i < int(ProjectPicture::Count); ++i) table << ProjectPictures::FileName(ProjectPicture(i));
    EXPECT_EQ(names, table);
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
        if (name.endsWith(QLatin1String("Mask.png")) || name.endsWith(QLatin1String("_mask.png"))) {
            EXPECT_TRUE(committed.isGrayscale()) << name.toStdString();
        }
    }
    EXPECT_TRUE(ThemeArt::DrawProjectPicture(QStringLiteral("PicLock.png")).isNull());
    EXPECT_EQ(qAlpha(ThemeArt::DrawProjectPicture(QStringLiteral("PicButtonBack.png")).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(ThemeArt::DrawProjectPicture(QStringLiteral("tavra420about.png")).pixel(0, 0)), 255);
}

// The tool bar's forward button shows the back button's arrow pointing the other way (forward in
// the history), not an arrow of another meaning.
TEST(ProjectPictureArtTest, TheForwardButtonIsTheBackButtonMirrored) {
    const QImage back = ThemeArt::DrawProjectPicture(QStringLiteral("PicButtonBack.png"));
    const QImage forward = ThemeArt::DrawProjectPicture(QStringLiteral("PicButtonPrev.png"));
    ASSERT_FALSE(back.isNull());
    ASSERT_FALSE(forward.isNull());
    EXPECT_LE(LargestDifference(back.mirrored(true, false), forward), 2);
    EXPECT_GT(LargestDifference(back, forward), 100);
}

// The search field's pieces join into one capsule: round ends, and straight parts opaque from top
// to bottom with the border on the first and last rows, so the stretched middle meets both ends.
TEST(ProjectPictureArtTest, SearchFieldPiecesFormOneCapsule) {
    const QImage leftMask = ThemeArt::DrawProjectPicture(QStringLiteral("PicLeftMask.png"));
    const QImage midMask = ThemeArt::DrawProjectPicture(QStringLiteral("PicMidMask.png"));
    const QImage rightMask = ThemeArt::DrawProjectPicture(QStringLiteral("PicRightMask.png"));
    const QImage mid = ThemeArt::DrawProjectPicture(QStringLiteral("PicMid.png"));
    ASSERT_EQ(leftMask.size(), QSize(24, 24));
    ASSERT_EQ(midMask.size(), QSize(4, 24));
    ASSERT_EQ(rightMask.size(), QSize(16, 24));
    EXPECT_EQ(leftMask.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(mid.format(), QImage::Format_RGB32);
    EXPECT_EQ(qGray(leftMask.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(leftMask.pixel(0, 23)), 255);
    EXPECT_EQ(qGray(leftMask.pixel(0, 12)), 0);
    EXPECT_EQ(qGray(rightMask.pixel(15, 0)), 255);
    EXPECT_EQ(qGray(rightMask.pixel(15, 11)), 0);
    for (int y = 0; y < 24; ++y) {
        EXPECT_EQ(qGray(midMask.pixel(0, y)), 0) << y;
        EXPECT_EQ(qGray(leftMask.pixel(23, y)), 0) << y;
        EXPECT_EQ(qGray(rightMask.pixel(0, y)), 0) << y;
        const QRgb expected = (y == 0 || y == 23) ? qRgb(0x9A, 0x9A, 0x9A) : qRgb(255, 255, 255);
        EXPECT_EQ(mid.pixel(0, y), expected) << y;
    }
}

QByteArray IconFile(const QString& root, const QString& relative) {
    QFile f(root + QLatin1Char('/') + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The committed application icons are the generator's output, at every hicolor size and as SVG;
// the generator writes the same files into a fresh folder, and refuses a relative one.
TEST(ProjectPictureArtTest, CommittedAppIconsAreTheGeneratorsOutput) {
    const QString committed = QStringLiteral(TAVRA_SOURCE_DIR "/resources/icons");
    Sandbox box;
    QString error;
    ASSERT_TRUE(ThemeArt::DrawAppIcons(box.Path(QString()), &error)) << error.toStdString();
    EXPECT_FALSE(ThemeArt::DrawAppIcons(QStringLiteral("relative/icons"), &error));
    const QStringList files = ThemeArt::AppIconFiles();
    const QList<int> sizes = ThemeArt::AppIconSizes();
    ASSERT_EQ(files.size(), sizes.size() + 1);
    for (int i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(files[i], QStringLiteral("hicolor/%1x%1/apps/tavra.png").arg(sizes[i]));
        const QImage drawn = ThemeArt::DrawAppIcon(sizes[i]);
        ASSERT_EQ(drawn.size(), QSize(sizes[i], sizes[i]));
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << "rounded corner";
        EXPECT_EQ(qAlpha(drawn.pixel(sizes[i] / 2, sizes[i] / 2)), 255);
        for (const QString& root : {committed, box.Path(QString())}) {
            QImage read;
            ASSERT_TRUE(read.loadFromData(IconFile(root, files[i]), "png")) << root.toStdString();
            EXPECT_LE(LargestDifference(drawn, read), 2) << root.toStdString();
        }
    }
    const QByteArray svg = ThemeArt::AppIconSvg();
    EXPECT_EQ(files.last(), QStringLiteral("hicolor/scalable/apps/tavra.svg"));
    EXPECT_EQ(IconFile(committed, files.last()), svg);
    EXPECT_EQ(IconFile(box.Path(QString()), files.last()), svg);

    // The SVG shows the painted mark: rendered at 256 it differs from the 256 PNG only along
    // antialiased edges.
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage rendered(256, 256, QImage::Format_ARGB32);
    rendered.fill(Qt::transparent);
    {
        QPainter p(&rendered);
        renderer.render(&p);
    }
    const QImage painted = ThemeArt::DrawAppIcon(256);
    long long total = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = painted.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
                     std::abs(qAlpha(a) - qAlpha(b));
        }
    }
    EXPECT_LT(total / (256.0 * 256.0 * 4.0), 1.0);
    for (const QPoint& at : {QPoint(128, 30), QPoint(164, 100), QPoint(70, 160), QPoint(100, 80), QPoint(128, 185)})
        EXPECT_LE(LargestDifference(rendered.copy(QRect(at, QSize(1, 1))), painted.copy(QRect(at, QSize(1, 1)))), 2)
            << at.x() << "," << at.y();
}

}  // namespace
