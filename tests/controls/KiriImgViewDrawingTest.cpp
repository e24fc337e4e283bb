// The picture view's drawing: background, picture placement, the shaded selection with its
// outline, the guides and their placement, text placement, the two drawing routes, the scaled
// copy's lifetime, and the screenshot of a view with a selection, labels and guides.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "controls/KiriImgView.h"
#include "controls/KiriImgViewReduce.h"
#include "controls/KiriImgViewScaledCache.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace {

using Coodinates::sRect;

class DrawingProbeView : public KiriImgView {
public:
    using KiriImgView::UpdateGrid;
};

constexpr QRgb drawingBlue = 0x2050A0;

PicturePtr drawingPlain(int w, int h, QRgb colour = drawingBlue) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(QColor::fromRgb(colour));
    return p;
}

PicturePtr drawingGradient(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p->Image().scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgb(x * 255 / w, y * 255 / h, ((x / 16 + y / 16) % 2) * 200 + 30);
    }
    return p;
}

// What the control shows: its own paint event into an image of its size.
QImage drawingShown(KiriImgView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    view.render(&image);
    return image;
}

QRgb drawingAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// The largest difference of one colour channel between two images of one size.
int drawingLargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

TEST(KiriImgViewDrawing, BackgroundOnlyWithoutPictureAndPaintRaisedLast) {
    KiriImgView view;
    view.resize(120, 80);
    view.SelectionRect = {10, 10, 30, 30};
    view.GuideX = 20;
    int paints = 0;
    QObject::connect(&view, &KiriImgView::Paint, [&](Graphics& g) {
        ++paints;
        EXPECT_EQ(g.Width(), 120);
    });
    const QImage shown = drawingShown(view);
    EXPECT_EQ(paints, 1);
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 120; x += 7) ASSERT_EQ(drawingAt(shown, x, y), 0x808080u) << x << "," << y;
}

TEST(KiriImgViewDrawing, SmallPictureCentredInGreyBands) {
    KiriImgView view;
    view.resize(500, 400);
    view.SetImage(drawingPlain(200, 100));
    const QImage shown = drawingShown(view);
    EXPECT_EQ(drawingAt(shown, 150, 150), drawingBlue);
    EXPECT_EQ(drawingAt(shown, 349, 249), drawingBlue);
    for (const QPoint p : {QPoint(149, 150), QPoint(350, 249), QPoint(150, 149), QPoint(349, 250), QPoint(0, 0), QPoint(499, 399)})
        EXPECT_EQ(drawingAt(shown, p.x(), p.y()), 0x808080u) << p.x() << "," << p.y();
}

TEST(KiriImgViewDrawing, SelectionOutlineShadingAndLabelsAtTwo) {
    KiriImgView view;
    view.resize(100, 100);
    view.SetImage(drawingPlain(50, 50, 0xC8C8C8));
    view.SetScale(2.0);
    view.SelectionRect = {10, 10, 20, 20};
    const QImage shown = drawingShown(view);
    // Outline on view (20, 20, 40, 40): its first and last columns and rows.
    for (const QPoint p : {QPoint(20, 30), QPoint(59, 30), QPoint(30, 20), QPoint(30, 59)})
        EXPECT_EQ(drawingAt(shown, p.x(), p.y()), 0xFFFFFFu) << p.x() << "," << p.y();
    EXPECT_EQ(drawingAt(shown, 40, 40), 0xC8C8C8u);  // inside: untouched
    const QRgb shaded = drawingAt(shown, 80, 80);
    EXPECT_NEAR(qRed(shaded), 100, 2);  // outside: darkened by half
    // The height label, reading 20, ends 5 pixels left of the outline around y = 40.
    bool labelInk = false;
    for (int x = 2; x < 15; ++x)
        for (int y = 32; y < 48; ++y) labelInk |= drawingAt(shown, x, y) != shaded;
    EXPECT_TRUE(labelInk);
    for (int y = 32; y < 48; ++y) EXPECT_EQ(drawingAt(shown, 17, y), shaded);
}

TEST(KiriImgViewDrawing, GuidePlacementAndTheGuideOnTheOutlinesLastColumn) {
    DrawingProbeView view;
    view.resize(500, 400);
    view.SetImage(drawingPlain(500, 400));
    view.SelectionRect = {100, 100, 50, 30};
    EXPECT_TRUE(view.UpdateGrid(151, 115));
    EXPECT_EQ(view.GuideX, 150);
    EXPECT_EQ(view.GuideY, -1);
    EXPECT_FALSE(view.UpdateGrid(151, 115));

    const QImage shown = drawingShown(view);
    EXPECT_EQ(drawingAt(shown, 149, 300), 0xDDDDDDu);
    EXPECT_NE(drawingAt(shown, 150, 300), 0xDDDDDDu);
    EXPECT_NE(drawingAt(shown, 148, 300), 0xDDDDDDu);
    // The label's plate, 10 pixels right of the line with its top at 8, darkens the shading.
    EXPECT_NE(drawingAt(shown, 155, 12), drawingAt(shown, 300, 12));

    EXPECT_TRUE(view.UpdateGrid(120, 115));
    EXPECT_EQ(view.GuideX, -1);
    EXPECT_EQ(view.GuideY, -1);

    // Right and bottom win over left and top on a selection 4 pixels wide.
    view.SelectionRect = {100, 100, 4, 30};
    EXPECT_TRUE(view.UpdateGrid(102, 130));
    EXPECT_EQ(view.GuideX, 104);
    EXPECT_EQ(view.GuideY, 130);

    view.SelectNone();
    view.GuideX = view.GuideY = 7;
    EXPECT_FALSE(view.UpdateGrid(30, 40));
    EXPECT_EQ(view.GuideX, 7);
    view.SetShowGuideAlways(true);
    EXPECT_TRUE(view.UpdateGrid(30, 40));
    EXPECT_TRUE(view.UpdateGrid(30, 40));
    EXPECT_EQ(view.GuideX, 30);
    EXPECT_EQ(view.GuideY, 40);
}

TEST(KiriImgViewDrawing, TextPlacementAndPlates) {
    KiriImgView view;
    PicturePtr target = drawingPlain(200, 100, 0xFFFFFF);
    Graphics& g = target->Graphics();
    g.SetForeColor(Color(0, 0, 0));
    g.SetTextSize(20);
    view.DrawText(g, QString(), 100, 50, 2, 3, true);
    EXPECT_EQ(target->Image(), drawingPlain(200, 100, 0xFFFFFF)->Image());

    view.DrawText(g, QStringLiteral("888"), 100, 50, 2, 3, false);
    int right = -1, bottom = -1, top = 1000;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (drawingAt(target->Image(), x, y) != 0xFFFFFFu) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                top = std::min(top, y);
            }
    // Ends at x = 100; the text's box (baseline plus descent) ends at y = 50, so the ink of the
    // digits stands on the baseline above it.
    const int baseline = 50 + g.TextAscent() - g.TextHeight();
    EXPECT_LE(right, 99);
    EXPECT_GE(right, 94);
    EXPECT_LE(bottom, baseline);
    EXPECT_GE(bottom, baseline - 2);
    EXPECT_GE(top, 50 - g.TextHeight());

    PicturePtr plated = drawingPlain(200, 100, 0xFFFFFF);
    plated->Graphics().SetTextSize(10);
    view.DrawText(plated->Graphics(), QStringLiteral("5"), 50, 40, 0, 1, true);
    // The plate starts 8 pixels left of the text and 7 above its top: black at 35 %.
    EXPECT_NEAR(qRed(plated->Image().pixel(42 + 4, 33 + 4)), 166, 2);
    EXPECT_NEAR(qRed(plated->Image().pixel(42 + 4, 40)), 166, 2);
    EXPECT_EQ(drawingAt(plated->Image(), 40, 31), 0xFFFFFFu);
}

TEST(KiriImgViewDrawing, AnOutsideContextGetsTheSamePicture) {
    KiriImgView view;
    view.resize(300, 200);
    view.SetImage(drawingGradient(640, 480));
    view.SetScale(0.75);
    view.SetScrollX(40);
    view.SelectionRect = {200, 150, 120, 80};
    view.GuideY = 150;
    const QImage own = drawingShown(view);
    PicturePtr outside = Picture::New(300, 200);
    view.Redraw(&outside->Graphics());
    EXPECT_EQ(outside->Image().convertToFormat(QImage::Format_RGB32), own);
}

TEST(KiriImgViewScaledCopy, MadeOncePerFactorMovedOnlyWhenScrollingLeavesIt) {
    KiriImgView view;
    view.resize(400, 300);
    PicturePtr picture = drawingGradient(1200, 900);
    view.SetImage(picture);
    const KiriImgViewScaledCache& cache = view.ScaledCache();

    view.SetScale(1.0);
    drawingShown(view);
    EXPECT_EQ(cache.Remakes(), 0);  // actual size draws from the picture itself
    EXPECT_TRUE(cache.Area().isEmpty());

    view.SetScale(3.0);
    drawingShown(view);
    EXPECT_EQ(cache.Remakes(), 1);
    const QSize max = KiriImgViewScaledCache::MaxSize(view.size());
    EXPECT_LE(cache.Area().width(), max.width());
    EXPECT_LE(cache.Area().height(), max.height());
    EXPECT_LE(qint64(max.width()) * max.height(), 2 * 400 * 300);
    for (int step = 0; step < 5; ++step) {
        view.SetScrollX(view.ScrollX() + 10);
        view.SelectionRect = {500, 400, 10 * step, 20};
        drawingShown(view);
    }
    EXPECT_EQ(cache.Remakes(), 1);
    EXPECT_EQ(cache.Moves(), 0);

    // Far away: the kept overlap plus new bands give what a fresh view shows.
    view.SetScrollX(view.ScrollX() + 130);
    view.SetScrollY(view.ScrollY() - 75);
    const QImage moved = drawingShown(view);
    EXPECT_EQ(cache.Remakes(), 1);
    EXPECT_EQ(cache.Moves(), 1);
    KiriImgView fresh;
    fresh.resize(400, 300);
    fresh.SetImage(picture);
    fresh.SetScale(3.0);
    fresh.SetScrollX(view.ScrollX());
    fresh.SetScrollY(view.ScrollY());
    fresh.SelectionRect = view.SelectionRect;
    EXPECT_LE(drawingLargestDifference(drawingShown(fresh), moved), 2);

    view.resize(500, 300);
    drawingShown(view);
    EXPECT_EQ(cache.Remakes(), 2);
    picture->Image().setPixel(0, 0, qRgb(1, 2, 3));  // the pixels changed
    drawingShown(view);
    EXPECT_EQ(cache.Remakes(), 3);
    view.SetScalAuto(1.0);
    drawingShown(view);
    EXPECT_EQ(cache.Remakes(), 4);
    EXPECT_FALSE(cache.Area().isEmpty());
    view.SetImage(nullptr);
    EXPECT_TRUE(cache.Area().isEmpty());
}

TEST(KiriImgViewReduction, AveragesCoveredPartsAndAPartMatchesTheWhole) {
    // Columns 0, 100, 200, 50, 250 at 0.4: footprints [0, 2.5) and [2.5, 5) in source pixels.
    QImage source(5, 2, QImage::Format_RGB32);
    const int values[5] = {0, 100, 200, 50, 250};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) source.setPixel(x, y, qRgb(values[x], values[x], 255 - values[x]));
    QImage whole(2, 1, QImage::Format_RGB32);
    whole.fill(Qt::magenta);
    KiriImgViewReduce::Reduce(source, {0, 0}, source.size(), 0.4, 0.5, whole, {0, 0}, QRect(0, 0, 2, 1));
    EXPECT_EQ(qRed(whole.pixel(0, 0)), 80);
    EXPECT_EQ(qBlue(whole.pixel(0, 0)), 175);
    EXPECT_EQ(qRed(whole.pixel(1, 0)), 160);

    // The second column alone, from source pixels that start at column 2, into its own image.
    QImage part(1, 1, QImage::Format_RGB32);
    KiriImgViewReduce::Reduce(source.copy(2, 0, 3, 2), {2, 0}, source.size(), 0.4, 0.5, part, {1, 0}, QRect(1, 0, 1, 1));
    EXPECT_EQ(part.pixel(0, 0), whole.pixel(1, 0));

    // Many rows go to several threads; every row is made.
    QImage tall(64, 2000, QImage::Format_RGB32);
    tall.fill(qRgb(10, 20, 30));
    QImage reducedTall(32, 1000, QImage::Format_RGB32);
    reducedTall.fill(Qt::magenta);
    KiriImgViewReduce::Reduce(tall, {0, 0}, tall.size(), 0.5, 0.5, reducedTall, {0, 0}, QRect(0, 0, 32, 1000));
    for (int y = 0; y < 1000; y += 37) ASSERT_EQ(reducedTall.pixel(31, y) & 0xFFFFFF, 0x0A141Eu) << y;
}

TEST(KiriImgViewReduction, TheJobsOfATallPartMakeEveryRowAsItsOwnCallWould) {
    // Uneven pixels, and heights that do not divide evenly among the jobs: every row of the part,
    // whichever job made it, equals that row reduced alone (a one-row call stays on this thread).
    QImage source(301, 2003, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x * y) & 255, (y * 11) & 255));
    struct Case {
        double kx, ky;
        QRect part;
    };
    const Case cases[] = {
        {0.5, 0.5, QRect(0, 0, 150, 1001)},
        {0.37, 0.61, QRect(3, 17, 100, 1201)},
        {0.9, 0.999, QRect(0, 0, 270, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ky);
        QImage together(c.part.size(), QImage::Format_RGB32);
        together.fill(Qt::magenta);
        KiriImgViewReduce::Reduce(source, {0, 0}, source.size(), c.kx, c.ky, together, c.part.topLeft(), c.part);
        QImage alone(c.part.size(), QImage::Format_RGB32);
        alone.fill(Qt::magenta);
        for (int y = c.part.top(); y <= c.part.bottom(); ++y)
            KiriImgViewReduce::Reduce(source, {0, 0}, source.size(), c.kx, c.ky, alone, c.part.topLeft(),
                                      QRect(c.part.left(), y, c.part.width(), 1));
        for (int y = 0; y < together.height(); ++y)
            ASSERT_EQ(std::memcmp(together.constScanLine(y), alone.constScanLine(y), size_t(together.width()) * 4), 0)
                << "row " << y;
    }
}

TEST(KiriImgViewScaledCopy, AReducedCopyMovedByScrollingMatchesAFreshOne) {
    PicturePtr picture = drawingGradient(2000, 1500);
    KiriImgView view;
    view.resize(400, 300);
    view.SetImage(picture);
    view.SetScale(0.45);
    drawingShown(view);
    view.SetScrollX(view.ScrollX() + 150);
    view.SetScrollY(view.ScrollY() + 90);
    const QImage moved = drawingShown(view);
    EXPECT_EQ(view.ScaledCache().Remakes(), 1);
    EXPECT_EQ(view.ScaledCache().Moves(), 1);
    KiriImgView fresh;
    fresh.resize(400, 300);
    fresh.SetImage(picture);
    fresh.SetScale(0.45);
    fresh.SetScrollX(view.ScrollX());
    fresh.SetScrollY(view.ScrollY());
    EXPECT_EQ(drawingShown(fresh), moved);
}

TEST(KiriImgViewDrawing, ReducedPictureAveragesAndMaskShowsTheBackground) {
    // Alternating black and white columns reduced to a quarter read as mid grey, not as stripes.
    PicturePtr stripes = Picture::New(400, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) stripes->Image().setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    KiriImgView view;
    view.resize(100, 25);
    view.SetImage(stripes);
    view.SetScalAuto(1.0);
    ASSERT_DOUBLE_EQ(view.Scale(), 0.25);
    const QImage shown = drawingShown(view);
    for (int x = 5; x < 95; x += 10) EXPECT_NEAR(qRed(shown.pixel(x, 12)), 128, 3) << x;

    PicturePtr masked = drawingPlain(20, 20);
    masked->Mask()->Image().fill(255);  // all transparent
    masked->Mask()->Graphics().SetForeColor(Color(0, 0, 0));
    masked->Mask()->Graphics().FillRect(0, 0, 10, 20);  // left half opaque
    KiriImgView maskView;
    maskView.resize(20, 20);
    maskView.BackgroundColor = Color(0, 200, 0);
    maskView.SetImage(masked);
    const QImage maskShown = drawingShown(maskView);
    EXPECT_EQ(drawingAt(maskShown, 4, 10), drawingBlue);
    EXPECT_EQ(drawingAt(maskShown, 15, 10), 0x00C800u);
}

TEST(KiriImgViewScreens, ShadedSelectionSizeLabelsAndGuides) {
    DrawingProbeView view;
    view.resize(640, 420);
    view.SetImage(drawingGradient(900, 600));
    view.SetScalAuto(1.0);
    view.SelectionRect = {250, 150, 320, 200};
    const sRect v = view.ToViewRect(view.SelectionRect);
    view.UpdateGrid(v.Left + v.Width, v.Top + v.Height);
    ASSERT_EQ(view.GuideX, 570);
    ASSERT_EQ(view.GuideY, 350);
    const QImage shown = drawingShown(view);
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shown.save(QStringLiteral(TAVRA_SCREENS_DIR "/imgview_selection.png")));
}

}  // namespace
