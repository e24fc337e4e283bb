/*
 * Checks that previews come out at the right size, upright, on white and from the cheapest source
 * that is good enough. Most tests write a generated picture with ThumbnailFiles, call Thumbnailer
 * and sample colours at the quadrants, where a wrong turn, offset or source shows. Others cover
 * truncated files, refusals, the fitted form and the icons used for files by type. The pixel
 * budget and the icon theme are shared by the process, so tests that change them save and restore
 * them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>
#include <thread>

#include "ExifBuilder.h"
#include "ThumbnailFiles.h"
#include "framework/FolderItem.h"
#include "platform/OSLib.h"
#include "imaging/Thumbnailer.h"
#include "imaging/JpegThumbDecoder.h"

namespace {

using namespace ThumbnailFiles;
using Thumbnailer::Source;

// A single flat colour, used for embedded thumbnails that must be told from the quadrant picture
// around them.
QImage solid(int w, int h, const QColor& c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Checks the four quadrant colours of a preview inside `content`, a few pixels in from each corner.
void expectCorners(const QImage& img, const QRect& content, const QColor& tl, const QColor& tr, const QColor& bl,
                   const QColor& br) {
    // One eighth of the shorter side, but at least 1 pixel, keeps the samples off the blurred
    // edges. In a 256 x 192 preview it is 24, and since a QRect's right edge is its last column,
    // the samples lie at 24 and 231 across and at 24 and 167 down.
    const int inset = std::max(1, std::min(content.width(), content.height()) / 8);
    const int l = content.left() + inset, r = content.right() - inset;
    const int t = content.top() + inset, b = content.bottom() - inset;
    EXPECT_TRUE(Near(img.pixel(l, t), tl)) << "top-left " << std::hex << img.pixel(l, t);
    EXPECT_TRUE(Near(img.pixel(r, t), tr)) << "top-right " << std::hex << img.pixel(r, t);
    EXPECT_TRUE(Near(img.pixel(l, b), bl)) << "bottom-left " << std::hex << img.pixel(l, b);
    EXPECT_TRUE(Near(img.pixel(r, b), br)) << "bottom-right " << std::hex << img.pixel(r, b);
}

TEST(ThumbnailerSizes, FitAndDctScale) {
    struct Case { QSize picture; int w, h; bool enlarge; QSize fit; };
    // The shape is kept and rounded: 300 x 200 in a box of 100 gives 66.67 rows, so 67. A side
    // never rounds down to nothing: 1 x 10000 becomes 1 x 256. An empty picture or box gives an
    // empty size.
    const std::vector<Case> fits = {
        {{4000, 3000}, 256, 256, false, {256, 192}}, {{3000, 4000}, 256, 256, false, {192, 256}},
        {{100, 50}, 256, 256, false, {100, 50}},     {{100, 50}, 256, 256, true, {256, 128}},
        {{1, 10000}, 256, 256, false, {1, 256}},     {{10000, 1}, 256, 128, false, {256, 1}},
        {{300, 200}, 100, 100, false, {100, 67}},    {{0, 10}, 256, 256, false, {}},
        {{10, 10}, 0, 256, false, {}},
    };
    for (const Case& c : fits)
        EXPECT_EQ(Thumbnailer::FitSize(c.picture, c.w, c.h, c.enlarge), c.fit) << c.picture.width() << "x" << c.picture.height();

    struct Scale { int w, h, minW, minH, denominator; };
    // The answer is the largest of 1, 2, 4 and 8 that still leaves at least the wanted size. 2048
    // / 8 is exactly 256 and passes, while 2040 / 8 is 255 and falls back to 4. A picture smaller
    // than wanted stays at 1.
    const std::vector<Scale> scales = {
        {4000, 3000, 256, 192, 8}, {2048, 1536, 256, 192, 8}, {2040, 1530, 256, 192, 4},
        {1200, 900, 256, 192, 4},  {600, 450, 256, 192, 2},   {300, 225, 256, 192, 1},
        {100, 50, 256, 128, 1},    {2049, 1, 256, 1, 8},      {1, 10000, 1, 256, 8},
    };
    for (const Scale& c : scales)
        EXPECT_EQ(JpegThumbDecoder::ScaleFor(c.w, c.h, c.minW, c.minH), c.denominator) << c.w << "x" << c.h;
}

// Colour-profile-sized APP2 segments before the frame header: the markers reach well past the
// first bytes the thumbnailer reads of a file.
QByteArray withLargeMarkers(const QByteArray& jpeg) {
    QByteArray segments;
    for (int i = 0; i < 3; ++i) {
        // The largest value the segment's two length bytes can hold. It counts those two bytes but
        // not the marker, so the filling is 65533 bytes, and the three segments together add
        // 196611 bytes.
        const int length = 65535;
        segments += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + QByteArray(length - 2, char('a' + i));
    }
    // The first two bytes are the marker that starts a JPEG and have to stay in front; the added
    // segments go between them and the rest.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// One input picture with the box asked for and the preview expected from it.
struct SourceCase {
    const char* name;
    // A function, not the bytes themselves, so that a picture is encoded only when its own case
    // runs and not while the list is built.
    std::function<QByteArray()> bytes;
    const char* fileName;
    int w, h;
    bool fixed;
    Source source;
    // The size of the whole preview. It equals the picture's own place in it unless a fixed size
    // adds white around the picture.
    QSize size;
    QRect content;        // where the picture lies in the preview
    bool thumbnailColour;  // the embedded thumbnail's colour, not the quadrants
};

class ThumbnailerSource : public ::testing::TestWithParam<SourceCase> {
protected:
    QTemporaryDir dir;
};

// Checks the reported source and also the pixels, so a preview that names one source but was drawn
// from another does not pass.
TEST_P(ThumbnailerSource, PicksSourceAndSize) {
    const SourceCase& c = GetParam();
    const Thumbnailer::Result r = Thumbnailer::MakePreview(Write(dir, c.fileName, c.bytes()), c.w, c.h, c.fixed);
    ASSERT_FALSE(r.image.isNull());
    EXPECT_EQ(r.source, c.source);
    // Must hold before any pixel is read, since the sample points are taken from the expected
    // size.
    ASSERT_EQ(r.image.size(), c.size);
    EXPECT_EQ(r.image.format(), QImage::Format_ARGB32);
    // An embedded thumbnail is painted in a colour that the main picture lacks, so a single sample
    // in the centre proves where the preview came from.
    if (c.thumbnailColour) {
        EXPECT_TRUE(Near(r.image.pixel(c.content.center()), kThumb)) << std::hex << r.image.pixel(c.content.center());
    } else {
        expectCorners(r.image, c.content, kA, kB, kC, kD);
    }
    // Outside the picture a fixed-size preview is white.
    if (c.content.top() > 1) {
        EXPECT_EQ(r.image.pixel(c.size.width() / 2, 0), qRgb(255, 255, 255));
    }
    if (c.content.left() > 1) {
        EXPECT_EQ(r.image.pixel(0, c.size.height() / 2), qRgb(255, 255, 255));
    }
}

// An embedded thumbnail is used only if it covers the preview and has the picture's proportions:
// 320 x 240 serves 256 x 192, but 160 x 120 is too small and a 4:3 one does not suit a 16:9
// picture. The first scans of a progressive file give an eighth of its size. For 2400 x 1600 that
// is 300 x 200, enough for 256 x 171; for 1200 x 800 it is 150 x 100, so the scaled decode is used
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailerSource,
    ::testing::Values(
        SourceCase{"ExifThumbnailBigEnough", [] { return JpegWithExif(QuadrantPicture(1200, 900), 0, solid(320, 240, kThumb)); },
                   "thumb.jpg", 256, 256, false, Source::ExifThumbnail, {256, 192}, {0, 0, 256, 192}, true},
        SourceCase{"ExifThumbnailTooSmall", [] { return JpegWithExif(QuadrantPicture(1200, 900), 0, solid(160, 120, kThumb)); },
                   "small-thumb.jpg", 256, 256, false, Source::JpegScaled, {256, 192}, {0, 0, 256, 192}, false},
        SourceCase{"ExifThumbnailOtherProportions",
                   [] { return JpegWithExif(QuadrantPicture(1600, 900), 0, solid(320, 240, kThumb)); }, "bars.jpg", 256,
                   256, false, Source::JpegScaled, {256, 144}, {0, 0, 256, 144}, false},
        SourceCase{"BaselineScaled", [] { return JpegBytes(QuadrantPicture(2048, 1536), false); }, "baseline.jpg", 256, 256,
                   false, Source::JpegScaled, {256, 192}, {0, 0, 256, 192}, false},
        SourceCase{"BaselineFixedSize", [] { return JpegBytes(QuadrantPicture(2048, 1536), false); }, "fixed.jpg", 256, 256,
                   true, Source::JpegScaled, {256, 256}, {0, 32, 256, 192}, false},
        SourceCase{"ProgressiveDcScansOnly", [] { return JpegBytes(QuadrantPicture(2400, 1600), true); }, "prog.jpg", 256,
                   256, false, Source::JpegDcOnly, {256, 171}, {0, 0, 256, 171}, false},
        SourceCase{"BaselineMarkersPastFirstRead", [] { return withLargeMarkers(JpegBytes(QuadrantPicture(2048, 1536), false)); },
                   "markers.jpg", 256, 256, false, Source::JpegScaled, {256, 192}, {0, 0, 256, 192}, false},
        SourceCase{"ProgressiveMarkersPastFirstRead",
                   [] { return withLargeMarkers(JpegBytes(QuadrantPicture(2400, 1600), true)); }, "prog-markers.jpg", 256,
                   256, false, Source::JpegDcOnly, {256, 171}, {0, 0, 256, 171}, false},
        SourceCase{"ProgressiveTooSmallForDc", [] { return JpegBytes(QuadrantPicture(1200, 800), true); }, "prog-small.jpg",
                   256, 256, false, Source::JpegScaled, {256, 171}, {0, 0, 256, 171}, false},
        SourceCase{"SmallPictureKeepsItsSize", [] { return JpegBytes(QuadrantPicture(100, 50), false); }, "tiny.jpg", 256,
                   256, false, Source::JpegScaled, {100, 50}, {0, 0, 100, 50}, false},
        SourceCase{"SmallPictureEnlargedWhenFixed", [] { return JpegBytes(QuadrantPicture(100, 50), false); }, "tiny2.jpg",
                   256, 256, true, Source::JpegScaled, {256, 256}, {0, 64, 256, 128}, false},
        SourceCase{"PngNamedJpg", [] { return PngBytes(QuadrantPicture(1024, 768)); }, "png-named.jpg", 256, 256, false,
                   Source::ImageReader, {256, 192}, {0, 0, 256, 192}, false},
        SourceCase{"TransparentPngOnWhite",
                   [] {
                       QImage image = QuadrantPicture(400, 400).convertToFormat(QImage::Format_ARGB32);
                       // The 20 clear columns of 400 shrink to 10 of 200. That is why the expected
                       // picture area starts at column 10, and the check of the left edge finds
                       // white that comes from blending, not from an added margin.
                       for (int y = 0; y < 400; ++y)
                           for (int x = 0; x < 20; ++x) image.setPixel(x, y, qRgba(0, 0, 0, 0));
                       return PngBytes(image);
                   },
                   "alpha.png", 200, 200, false, Source::ImageReader, {200, 200}, {10, 0, 190, 200}, false}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST(ThumbnailerAlpha, TransparentPartsAreWhite) {
    QTemporaryDir dir;
    QImage image(64, 64, QImage::Format_ARGB32);
    // Clear pixels with black underneath: if the alpha were dropped or blended on nothing, the
    // preview would be black.
    image.fill(qRgba(0, 0, 0, 0));
    const QImage preview = Thumbnailer::Preview(Write(dir, "clear.png", PngBytes(image)), 32, 32, false);
    ASSERT_EQ(preview.size(), QSize(32, 32));
    EXPECT_EQ(preview.pixel(16, 16), qRgb(255, 255, 255));
}

// A palette PNG whose transparent entry comes from tRNS thumbnails as an RGBA PNG does: its
// transparent parts white, at its own size and reduced.
TEST(ThumbnailerAlpha, APalettePngKeepsItsTransparency) {
    QTemporaryDir dir;
    // Each picture is previewed at its own size and at 32, so both the unscaled and the reduced
    // path are run, the reduction once by 2 and once by nearly 19.
    for (const int n : {64, 600}) {
        QImage image(n, n, QImage::Format_Indexed8);
        image.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0), qRgba(0, 0, 255, 128)});
        image.fill(0);
        // The left half keeps entry 0, which is clear; on the right the upper half becomes red and
        // the lower half a half-transparent blue.
        for (int y = 0; y < n; ++y)
            for (int x = n / 2; x < n; ++x) image.setPixel(x, y, y < n / 2 ? 1 : 2);
        const QByteArray png = PngBytes(image);
        // If the writer had stored the picture as RGBA, the checks below would pass without
        // touching the palette path, so the file itself is inspected first.
        ASSERT_TRUE(png.contains("PLTE") && png.contains("tRNS")) << "a palette PNG with tRNS";
        const FolderItem file = Write(dir, QStringLiteral("palette%1.png").arg(n).toUtf8().constData(), png);
        for (const int side : {n, 32}) {
            SCOPED_TRACE(QStringLiteral("%1 to %2").arg(n).arg(side).toStdString());
            const QImage preview = Thumbnailer::Preview(file, side, side, false);
            ASSERT_EQ(preview.size(), QSize(side, side));
            EXPECT_EQ(preview.pixel(side / 4, side / 2), qRgb(255, 255, 255)) << "the transparent entry on white";
            EXPECT_EQ(preview.pixel(side * 3 / 4, side / 4), qRgb(255, 0, 0));
            const QColor half = preview.pixelColor(side * 3 / 4, side * 3 / 4);
            // Blue at alpha 128 over white lets 127 of 255 through in red and green, while blue
            // stays 255 on both sides. The tolerance of 2 covers rounding in blending and scaling.
            EXPECT_NEAR(half.red(), 127, 2);
            EXPECT_NEAR(half.green(), 127, 2);
            EXPECT_NEAR(half.blue(), 255, 2);
        }
    }
}

// Orientation: the stored picture (and its thumbnail) are 2:1 quadrants; the preview must be upright.
struct OrientCase {
    // Values 1 to 8 are the defined ones; the list also holds 9, which must leave the picture as
    // it was stored.
    int orientation;
    QSize size;
    QColor tl, tr, bl, br;
};

// Each orientation runs twice, once with an embedded thumbnail and once without, because the two
// sources are turned on separate inputs and must end up alike.
class ThumbnailerOrientation : public ::testing::TestWithParam<std::tuple<OrientCase, bool>> {};

TEST_P(ThumbnailerOrientation, Upright) {
    const auto& [c, viaThumbnail] = GetParam();
    QTemporaryDir dir;
    // A null image means that no thumbnail is embedded. The 320 x 160 one has the picture's 2:1
    // shape and covers the 128 x 64 preview, so it must be chosen when it is there.
    const QImage thumb = viaThumbnail ? QuadrantPicture(320, 160) : QImage();
    const FolderItem file =
        Write(dir, QStringLiteral("o%1.jpg").arg(c.orientation), JpegWithExif(QuadrantPicture(640, 320), c.orientation, thumb));
    const Thumbnailer::Result r = Thumbnailer::MakePreview(file, 128, 128, false);
    // The box is square, so the turn alone decides the shape: orientations 1 to 4 and 9 give 128 x
    // 64, 5 to 8 give 64 x 128.
    ASSERT_EQ(r.image.size(), c.size);
    EXPECT_EQ(r.source, viaThumbnail ? Source::ExifThumbnail : Source::JpegScaled);
    expectCorners(r.image, QRect(QPoint(0, 0), c.size), c.tl, c.tr, c.bl, c.br);
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, ThumbnailerOrientation,
    ::testing::Combine(::testing::Values(OrientCase{1, {128, 64}, kA, kB, kC, kD}, OrientCase{2, {128, 64}, kB, kA, kD, kC},
                                         OrientCase{3, {128, 64}, kD, kC, kB, kA}, OrientCase{4, {128, 64}, kC, kD, kA, kB},
                                         OrientCase{5, {64, 128}, kA, kC, kB, kD}, OrientCase{6, {64, 128}, kC, kA, kD, kB},
                                         OrientCase{7, {64, 128}, kD, kB, kC, kA}, OrientCase{8, {64, 128}, kB, kD, kA, kC},
                                         OrientCase{9, {128, 64}, kA, kB, kC, kD}),
                       ::testing::Bool()));

// A baseline file cut short gives what was decoded with the rest grey; a progressive file cut
// after the scans the preview needs gives a whole one; a file with nothing decoded gives none.
enum class Expect { None, Whole, TopThenGrey };
// Describes where a file is cut and what its preview should then show.
struct TruncationCase {
    const char* name;
    bool progressive;
    // Gets the complete file and answers how many bytes to keep, so a cut can be placed relative
    // to the scans or to the end, whatever length the encoder produced.
    std::function<qsizetype(const QByteArray&)> cut;  // bytes kept
    // The side of the square box. It decides how much of the file is needed: an eighth of 2400 x
    // 1600 is 300 x 200, which covers a box of 256 but not one of 1024.
    int ask;
    Expect expect;
};

class ThumbnailerTruncated : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(ThumbnailerTruncated, ShowsWhatWasDecoded) {
    const TruncationCase& c = GetParam();
    QTemporaryDir dir;
    const QByteArray whole = JpegBytes(QuadrantPicture(2400, 1600), c.progressive);
    const qsizetype keep = c.cut(whole);
    // Guards the test itself: a cut that kept nothing or the entire file would not test a
    // truncated picture.
    ASSERT_GT(keep, 0);
    ASSERT_LT(keep, whole.size());
    const Thumbnailer::Result r = Thumbnailer::MakePreview(Write(dir, "cut.jpg", whole.left(keep)), c.ask, c.ask, false);
    EXPECT_EQ(r.image.isNull(), c.expect == Expect::None);
    if (r.image.isNull()) return;
    // A preview that had all the data it needed must look like one of the uncut file, so all four
    // quadrants are checked.
    if (c.expect == Expect::Whole) {
        expectCorners(r.image, r.image.rect(), kA, kB, kC, kD);
        return;
    }
    // The top quadrants were decoded; the last pixel in the data's order (bottom right) lies past
    // the end of the data: grey.
    const QImage& img = r.image;
    // The upper samples sit an eighth of the height below the top, in rows that come early in the
    // data and survive even the cut at 60 percent.
    const int inset = std::max(1, img.height() / 8);
    EXPECT_TRUE(Near(img.pixel(inset, inset), kA)) << "top-left " << std::hex << img.pixel(inset, inset);
    EXPECT_TRUE(Near(img.pixel(img.width() - 1 - inset, inset), kB)) << "top-right";
    // The very last pixel is taken, not an inset one: when only 200 bytes are missing, the grey
    // area may be no larger than the final blocks.
    const QRgb last = img.pixel(img.width() - 1, img.height() - 1);
    EXPECT_TRUE(Near(last, QColor(128, 128, 128))) << "bottom-right " << std::hex << last;
}

// Dropping the last 2 bytes removes only the end marker, so the picture is still whole. A
// progressive file cut at its third scan keeps the first two, which are enough for a box of 256. A
// cut between the starts of the first two scans is not enough for either box, and the header-only
// case ends 10 bytes before the first scan.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailerTruncated,
    ::testing::Values(
        TruncationCase{"BaselineCutHalfway", false, [](const QByteArray& b) { return b.size() * 6 / 10; }, 256, Expect::TopThenGrey},
        TruncationCase{"BaselineCutNearTheEnd", false, [](const QByteArray& b) { return b.size() - 200; }, 256, Expect::TopThenGrey},
        TruncationCase{"BaselineWithoutEndMarker", false, [](const QByteArray& b) { return b.size() - 2; }, 256, Expect::Whole},
        TruncationCase{"ProgressiveCutInDcScan", true,
                       [](const QByteArray& b) { return (ScanOffset(b, 1) + ScanOffset(b, 2)) / 2; }, 256, Expect::None},
        TruncationCase{"ProgressiveCutAfterDcScans", true, [](const QByteArray& b) { return ScanOffset(b, 3); }, 256, Expect::Whole},
        TruncationCase{"ProgressiveCutInDcScanFullDecode", true,
                       [](const QByteArray& b) { return (ScanOffset(b, 1) + ScanOffset(b, 2)) / 2; }, 1024, Expect::None},
        TruncationCase{"HeaderOnly", false, [](const QByteArray& b) { return ScanOffset(b, 1) - 10; }, 256, Expect::None}),
    [](const ::testing::TestParamInfo<TruncationCase>& info) { return std::string(info.param.name); });

TEST(ThumbnailerFitted, IsTheFixedSizePreviewWithoutItsWhite) {
    // The fitted preview holds exactly the fixed-size preview's pixels at its place; everything
    // else of the fixed-size preview is white.
    QTemporaryDir dir;
    // The boxes are chosen for uneven margins as well as exact ones: 600 x 400 becomes 256 x 171
    // and leaves 85 rows of white, which cannot be split equally, and the 128 x 128 picture leaves
    // none.
    const struct {
        const char* name;
        QByteArray bytes;
        int boxW, boxH;
    } cases[] = {
        {"landscape 4:3 JPEG", JpegBytes(QuadrantPicture(640, 480), false), 256, 256},
        {"landscape 3:2 JPEG", JpegBytes(QuadrantPicture(600, 400), false), 256, 256},
        {"portrait JPEG, odd margins", JpegBytes(QuadrantPicture(300, 700), false), 255, 255},
        {"progressive JPEG in a wide box", JpegBytes(QuadrantPicture(500, 500), true), 300, 200},
        {"small PNG, enlarged", PngBytes(QuadrantPicture(30, 17)), 256, 256},
        {"exactly the box", PngBytes(QuadrantPicture(128, 128)), 128, 128},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case a file of its own, and the extension follows the first bytes
        // of the content.
        const FolderItem file = Write(dir, QStringLiteral("f%1").arg(n++) + (c.bytes.startsWith("\x89PNG") ? ".png" : ".jpg"),
                                      c.bytes);
        const QImage fixed = Thumbnailer::Preview(file, c.boxW, c.boxH, true);
        const QImage fitted = Thumbnailer::FittedPreview(file, c.boxW, c.boxH);
        ASSERT_FALSE(fixed.isNull() || fitted.isNull()) << c.name;
        ASSERT_EQ(fixed.size(), QSize(c.boxW, c.boxH)) << c.name;
        EXPECT_EQ(fitted.format(), QImage::Format_ARGB32) << c.name;
        // Small pictures are enlarged in this form, so at least one side has to reach the box; 30
        // x 17 becomes 256 x 145.
        EXPECT_TRUE(fitted.width() == c.boxW || fitted.height() == c.boxH) << c.name << ": fills the box one way";
        // A caller that draws the white itself relies on this position. It has to be the one the
        // fixed-size preview uses, rounding included, or the comparison below is off by a row or
        // column.
        const QRect place(Thumbnailer::FittedPlace(fitted.size(), c.boxW, c.boxH), fitted.size());
        ASSERT_TRUE(QRect(0, 0, c.boxW, c.boxH).contains(place)) << c.name;
        // An exact comparison without tolerance: both forms have to go through the same decoding
        // and scaling.
        EXPECT_EQ(fixed.copy(place), fitted) << c.name;
        // Counted first and checked once, so that a misplaced picture gives one message and not
        // thousands.
        int notWhite = 0;
        for (int y = 0; y < fixed.height(); ++y)
            for (int x = 0; x < fixed.width(); ++x)
                if (!place.contains(x, y) && fixed.pixel(x, y) != qRgb(255, 255, 255)) ++notWhite;
        EXPECT_EQ(notWhite, 0) << c.name << ": pixels outside the picture that are not white";
    }
}

TEST(ThumbnailerFailures, NothingToShowGivesNull) {
    QTemporaryDir dir;
    const FolderItem jpeg = Write(dir, "ok.jpg", JpegBytes(QuadrantPicture(64, 32), false));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. The
    // thumbnailer has to turn the file down by its kind; waiting for data would hang the test.
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    struct Case { const char* name; FolderItem file; int w, h; };
    // The fake JPEG begins with the right three bytes, so it fails only once it is really parsed.
    // The PNG declares ten billion pixels, beyond a 32-bit count, and consists of a header alone.
    // The zero and negative sizes use a good picture, so the size is their only fault.
    const std::vector<Case> cases = {
        {"text file", Write(dir, "notes.txt", "just some words, no picture\n"), 256, 256},
        {"text named .jpg", Write(dir, "fake.jpg", "\xFF\xD8\xFF garbage that is no JPEG"), 256, 256},
        {"empty file", Write(dir, "empty.png", QByteArray()), 256, 256},
        {"missing file", FolderItem(dir.filePath("nowhere.jpg")), 256, 256},
        {"folder", FolderItem(dir.path()), 256, 256},
        {"fifo", FolderItem(fifo), 256, 256},
        {"null item", FolderItem(), 256, 256},
        {"zero width", jpeg, 0, 256},
        {"negative height", jpeg, 256, -1},
        {"PNG declaring 100000 x 100000", Write(dir, "huge.png", ExifBuilder::PngHeaderOnly(100000, 100000)), 256, 256},
    };
    for (const Case& c : cases) {
        const Thumbnailer::Result r = Thumbnailer::MakePreview(c.file, c.w, c.h, true);
        EXPECT_TRUE(r.image.isNull()) << c.name;
        // A failure must also report no source, so a caller can rely on either value.
        EXPECT_EQ(r.source, Source::None) << c.name;
        EXPECT_TRUE(Thumbnailer::FittedPreview(c.file, c.w, c.h).isNull()) << c.name;
    }
    // The picture used for the bad sizes does give a preview at a proper size.
    EXPECT_FALSE(Thumbnailer::Preview(jpeg, 256, 256, true).isNull());
}

TEST(ThumbnailerFailures, DeclaredSizeOverPixelBudget) {
    QTemporaryDir dir;
    // The embedded thumbnail covers the 128 x 64 preview, so this file could be answered without
    // decoding its main picture.
    const FolderItem jpeg = Write(dir, "a.jpg", JpegWithExif(QuadrantPicture(640, 320), 0, QuadrantPicture(320, 160)));
    const FolderItem png = Write(dir, "a.png", PngBytes(QuadrantPicture(640, 320)));
    // Put back at the end. The checks in between are EXPECT, so a failure among them cannot skip
    // the restoring line.
    const int64_t before = OSLib::PixelBudget();
    // One pixel below the 204800 that both files declare; the later value is exactly that number
    // and lets them through, so the limit is inclusive.
    OSLib::SetPixelBudget(640 * 320 - 1);
    // Refused even though the embedded thumbnail alone would fit.
    EXPECT_TRUE(Thumbnailer::Preview(jpeg, 128, 128, false).isNull());
    EXPECT_TRUE(Thumbnailer::Preview(png, 128, 128, false).isNull());
    OSLib::SetPixelBudget(640 * 320);
    EXPECT_FALSE(Thumbnailer::Preview(jpeg, 128, 128, false).isNull());
    EXPECT_FALSE(Thumbnailer::Preview(png, 128, 128, false).isNull());
    OSLib::SetPixelBudget(before);
}

TEST(ThumbnailerFailures, OnePixelWidePng) {
    QTemporaryDir dir;
    const FolderItem file = Write(dir, "1x10000.png", PngBytes(solid(1, 10000, kC)));
    // Reducing 10000 rows to 256 would leave the single column 0.03 wide; it has to stay 1 and
    // keep its colour.
    const Thumbnailer::Result loose = Thumbnailer::MakePreview(file, 256, 256, false);
    ASSERT_EQ(loose.image.size(), QSize(1, 256));
    EXPECT_EQ(loose.source, Source::ImageReader);
    // PNG adds no loss, so the tolerance is narrowed to 4.
    EXPECT_TRUE(Near(loose.image.pixel(0, 128), kC, 4));
    const QImage fixed = Thumbnailer::Preview(file, 256, 256, true);
    ASSERT_EQ(fixed.size(), QSize(256, 256));
    // In the fixed box the column lies at (256 - 1) / 2 = 127, rounded down. Samples near the top
    // and bottom show that it runs the full height, and the two after them that both sides are
    // white.
    EXPECT_TRUE(Near(fixed.pixel(127, 10), kC, 4));
    EXPECT_TRUE(Near(fixed.pixel(127, 245), kC, 4));
    EXPECT_EQ(fixed.pixel(0, 128), qRgb(255, 255, 255));
    EXPECT_EQ(fixed.pixel(200, 128), qRgb(255, 255, 255));
}

// The names are the system's MIME database's (XDG_DATA_DIRS names it; the test's user has none).
TEST(ThumbnailerIcons, NamesAnywhereIconsOnMainThreadOnly) {
    QTemporaryDir dir;
    const FolderItem png = Write(dir, "a.png", PngBytes(QuadrantPicture(8, 8)));
    const FolderItem text = Write(dir, "a.txt", "hello\n");
    EXPECT_EQ(Thumbnailer::IconName(png), QStringLiteral("image-png"));
    EXPECT_EQ(Thumbnailer::IconName(text), QStringLiteral("text-plain"));
    EXPECT_EQ(Thumbnailer::IconName(FolderItem(dir.path())), QStringLiteral("inode-directory"));
    EXPECT_TRUE(Thumbnailer::IconName(FolderItem()).isEmpty());

    const QImage icon = Thumbnailer::Icon(png, 32);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.format(), QImage::Format_ARGB32);
    EXPECT_FALSE(Thumbnailer::Icon(FolderItem(dir.path()), 48).isNull());
    // A size of zero and a null item both give a null image, like the previews above.
    EXPECT_TRUE(Thumbnailer::Icon(png, 0).isNull());
    EXPECT_TRUE(Thumbnailer::Icon(FolderItem(), 32).isNull());

    // Starts as a real 1 x 1 image, so finding it null afterwards proves that the worker's call
    // returned null and not that it never ran.
    QImage fromWorker(1, 1, QImage::Format_ARGB32);
    QString nameFromWorker;
    std::thread worker([&] {
        fromWorker = Thumbnailer::Icon(png, 32);
        nameFromWorker = Thumbnailer::IconName(png);
    });
    // The worker writes to both variables by reference, so they may be read only after it has
    // finished.
    worker.join();
    EXPECT_TRUE(fromWorker.isNull());
    EXPECT_EQ(nameFromWorker, QStringLiteral("image-png"));
}

// A type whose icon the theme has is drawn from the theme, and every file of the type shares the
// drawing; under a theme without it the platform's fallback is drawn instead (the theme is part
// of what an icon is kept by, and so is whether the theme has it).
TEST(ThumbnailerIcons, ThemeIconsAreKeptByThemeAndType) {
    QTemporaryDir themes;
    ASSERT_TRUE(QDir(themes.path()).mkpath(QStringLiteral("tavratest/32x32/mimetypes")));
    QFile index(themes.filePath(QStringLiteral("tavratest/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The least a theme needs to be found: its name, one folder and that folder's size. The icon
    // itself is named after the type, image-png, as IconName gives it.
    index.write("[Icon Theme]\nName=tavratest\nDirectories=32x32/mimetypes\n\n"
                "[32x32/mimetypes]\nSize=32\nType=Fixed\n");
    index.close();
    QImage red(32, 32, QImage::Format_ARGB32);
    // Plain red, so that one pixel tells the theme's icon from the fallback.
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(themes.filePath(QStringLiteral("tavratest/32x32/mimetypes/image-png.png"))));
    // The search path and the theme name belong to the whole process; both are saved here and put
    // back before the first check on the drawn icons, so a failing check cannot leave the
    // temporary theme in place.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});

    QTemporaryDir dir;
    const FolderItem first = Write(dir, "a.png", PngBytes(QuadrantPicture(8, 8)));
    const FolderItem second = Write(dir, "b.png", PngBytes(QuadrantPicture(4, 4)));
    // Drawn before the theme is switched on, so the fallback is already kept when the theme
    // changes. Were icons kept by type alone, the next call would wrongly return this one.
    const QImage fallback = Thumbnailer::Icon(first, 32);
    QIcon::setThemeName(QStringLiteral("tavratest"));
    const QImage themed = Thumbnailer::Icon(first, 32);
    // Another file with other content but the same type; only the type may matter.
    const QImage shared = Thumbnailer::Icon(second, 32);
    QIcon::setThemeName(themeName);
    // Back under the first theme, and asked for with the second file, so the kept fallback has to
    // be found again by theme and type.
    const QImage fallbackAgain = Thumbnailer::Icon(second, 32);
    QIcon::setThemeSearchPaths(searchPaths);

    ASSERT_EQ(themed.size(), QSize(32, 32));
    EXPECT_EQ(themed.pixel(16, 16), qRgb(255, 0, 0));
    // Copies of a QImage share a cache key until one is changed, and separately drawn images have
    // different keys even if their pixels agree. Equal keys therefore show that the kept drawing
    // was reused and not drawn again.
    EXPECT_EQ(shared.cacheKey(), themed.cacheKey()) << "files of one type share the drawn icon";
    ASSERT_FALSE(fallback.isNull());
    EXPECT_NE(fallback.pixel(16, 16), qRgb(255, 0, 0));
    EXPECT_EQ(fallbackAgain.cacheKey(), fallback.cacheKey());
}

}  // namespace
