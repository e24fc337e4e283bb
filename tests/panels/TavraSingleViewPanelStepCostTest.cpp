// What stepping through large pictures leaves off the main thread: the placeholder's picture drawn
// over again from step to step, and the fitted copy the reader makes on the worker, which the
// fitted paint draws instead of scaling the full picture.
#include "panels/TavraSingleViewPanel.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "SingleViewPanelFixture.h"
#include "controls/KiriImgViewScaledCache.h"
#include "model/TavraFileView.h"
#include "picedit/TOpenImage.h"
#include "support/ImageCompare.h"

namespace {


// A picture with detail in both directions, so that a shifted or wrongly averaged pixel shows.
QImage stepCostPhoto(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
    return image;
}

class TavraSingleViewStepCostTest : public TavraSingleViewPanelTest {
protected:
    // The placeholder a panel of the same size shows for the item, made by a panel of its own.
    QImage FreshPlaceholder(int32_t number) {
        SingleViewProbe other;
        other.resize(panel.size());
        other.SetFolder(viewer->Folder());
        other.SetFirstNum(number);
        other.Redraw();
        return other.Image() ? other.Image()->Image().copy() : QImage();
    }
};

TEST_F(TavraSingleViewStepCostTest, ThePlaceholderIsDrawnOverAgainWhileNobodyElseHoldsIt) {
    Open(4);
    // The loads wait at the gate, so the placeholders stay on screen.
    panel.gated = true;
    ShowItem(1, {1});
    ASSERT_NE(panel.Image(), nullptr);
    const std::weak_ptr<Picture> first = panel.Image();
    EXPECT_EQ(panel.Image()->Image(), FreshPlaceholder(1));
    // Stale pixels that must not survive into the next placeholder.
    panel.Image()->Image().fill(Qt::red);
    const qint64 firstKey = panel.Image()->Image().cacheKey();

    // The next step draws the next item into the same picture, with the pixels a fresh one gets
    // and a new cache key, so the view's scaled copy of the old one is never reused.
    ShowItem(2, {2});
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(first.lock(), panel.Image());
    EXPECT_NE(panel.Image()->Image().cacheKey(), firstKey);
    const QImage secondPixels = panel.Image()->Image().copy();
    EXPECT_EQ(secondPixels, FreshPlaceholder(2));
    // Zoomed, the view scales the new pixels, not a copy kept from the first item.
    panel.SetScale(1.5);
    const QImage zoomed = Shown();
    SingleViewProbe other;
    other.resize(panel.size());
    other.SetFolder(viewer->Folder());
    other.SetFirstNum(2);
    other.Redraw();
    other.SetScale(1.5);
    QImage expected(other.size(), QImage::Format_RGB32);
    other.render(&expected);
    EXPECT_EQ(zoomed, expected);

    // A placeholder someone still holds is left alone: the next step takes a picture of its own.
    const PicturePtr held = panel.Image();
    held->Image().fill(Qt::blue);
    const QImage heldPixels = held->Image().copy();
    ShowItem(3, {3});
    EXPECT_NE(panel.Image(), held);
    EXPECT_EQ(held->Image(), heldPixels);
    EXPECT_EQ(panel.Image()->Image(), FreshPlaceholder(3));

    // Another panel size makes a picture of the new size.
    panel.resize(300, 200);
    ShowItem(4, {4});
    EXPECT_EQ(panel.Image()->Width(), 210);
    EXPECT_EQ(panel.Image()->Image(), FreshPlaceholder(4));
}

TEST_F(TavraSingleViewStepCostTest, TheReaderMakesTheFittedCopyTheMainThreadWouldMake) {
    box.MakeFolder(QStringLiteral("pics"));
    const QImage photo = stepCostPhoto(900, 600);
    ASSERT_TRUE(photo.save(box.Path(QStringLiteral("pics/z-photo.png"))));
    Open(1);

    struct Case {
        QSize view;
        QSize fitted;  // empty: no copy (nothing to reduce, or no view size)
    };
    const Case cases[] = {
        {QSize(480, 320), QSize(480, 320)}, {QSize(300, 320), QSize(300, 200)}, {QSize(1000, 700), QSize()},
        {QSize(), QSize()},
    };
    for (const Case& c : cases) {
        TOpenImage open(box.Item(QStringLiteral("pics/z-photo.png")), c.view);
        const PicturePtr picture = open.Run(Variant()).ObjectAs<Picture>();
        ASSERT_NE(picture, nullptr);
        if (c.fitted.isEmpty()) {
            EXPECT_TRUE(open.Fitted().isNull()) << c.view.width();
            continue;
        }
        EXPECT_EQ(open.Fitted().size(), c.fitted) << c.view.width();
        // The main thread's own fit of the same picture.
        KiriImgViewScaledCache cache;
        const QImage own = cache.Part(*picture, c.fitted, QRect(QPoint(0, 0), c.fitted), c.view, Qt::gray);
        EXPECT_LE(LargestChannelDifference(open.Fitted(), own), 1) << c.view.width();
    }
}

TEST_F(TavraSingleViewStepCostTest, TheFittedPaintUsesTheWorkersCopyAndZoomUsesTheFullPicture) {
    box.MakeFolder(QStringLiteral("pics"));
    const QImage photo = stepCostPhoto(900, 600);
    ASSERT_TRUE(photo.save(box.Path(QStringLiteral("pics/z-photo.png"))));
    Open(1);
    const int32_t number = NumberOf(QStringLiteral("z-photo.png"));
    ASSERT_GT(number, 0);
    ShowItem(number, {number});
    ASSERT_TRUE(WaitShown(1));
    ASSERT_EQ(panel.Image()->Width(), 900);
    ASSERT_EQ(panel.Prescaled().size(), QSize(480, 320));

    // Fitted: drawn from the copy, nothing scaled here, the same pixels as the view's own fit.
    const int64_t remakes = panel.ScaledCache().Remakes();
    const QImage fromCopy = Shown();
    EXPECT_EQ(panel.ScaledCache().Remakes(), remakes);
    panel.SetPrescaled(QImage());
    const QImage scaledHere = Shown();
    EXPECT_EQ(panel.ScaledCache().Remakes(), remakes + 1);
    EXPECT_LE(LargestChannelDifference(fromCopy, scaledHere), 1);

    // Zoom and selection work on the full picture.
    panel.SetScale(1.0);
    const QImage actual = Shown();
    for (const QPoint at : {QPoint(10, 100), QPoint(333, 177)}) {
        const Coodinates::sRect source = panel.ToSourceRect({at.x(), at.y(), 0, 0});
        EXPECT_EQ(actual.pixel(at) & 0xFFFFFF, photo.pixel(source.Left, source.Top) & 0xFFFFFF) << at.x();
    }
    panel.SelectAll();
    EXPECT_EQ(panel.Selection().Width, 900);
}

TEST_F(TavraSingleViewStepCostTest, TheCopyIsNotDrawnOnceThePixelsOrTheSizeNoLongerMatch) {
    box.MakeFolder(QStringLiteral("pics"));
    ASSERT_TRUE(stepCostPhoto(900, 600).save(box.Path(QStringLiteral("pics/z-photo.png"))));
    Open(1);
    const int32_t number = NumberOf(QStringLiteral("z-photo.png"));
    ShowItem(number, {number});
    ASSERT_TRUE(WaitShown(1));
    ASSERT_FALSE(panel.Prescaled().isNull());

    // The picture's pixels changed after the copy was made: the view shows the new pixels.
    panel.Image()->Image().fill(QColor(10, 200, 30));
    const QImage changed = Shown();
    EXPECT_EQ(changed.pixel(240, 160) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);

    // A panel resized after the load was made: refitted by the view itself, the copy unused.
    panel.Image()->Image() = stepCostPhoto(900, 600).convertToFormat(QImage::Format_ARGB32);
    panel.SetPrescaled(KiriImgViewScaledCache::Fitted(*panel.Image(), QSize(480, 320)));
    panel.resize(450, 300);
    panel.Redraw();
    const int64_t remakes = panel.ScaledCache().Remakes();
    const QImage resized = Shown();
    EXPECT_EQ(panel.ScaledCache().Remakes(), remakes + 1);
    KiriImgViewScaledCache cache;
    const QImage own = cache.Part(*panel.Image(), QSize(450, 300), QRect(0, 0, 450, 300), QSize(450, 300), Qt::gray);
    // Below the button row.
    EXPECT_LE(LargestChannelDifference(resized.copy(0, 80, 450, 220), own.copy(0, 80, 450, 220)), 1);
}

TEST_F(TavraSingleViewStepCostTest, AShownPanelPreparesItsPlaceholderBeforeTheFirstStep) {
    Open(3);
    panel.gated = true;
    panel.SetFolder(viewer->Folder());
    const TavraFilePtr firstEntry = viewer->Folder()->GetContentsAtNum(1);
    ASSERT_NE(firstEntry, nullptr);
    const int32_t gridCellSize = firstEntry->FileView()->ImgSize;
    EXPECT_EQ(panel.PlaceholderPicture(), nullptr) << "nothing is prepared for a panel never shown";

    panel.show();
    ASSERT_NE(panel.PlaceholderPicture(), nullptr);
    EXPECT_EQ(panel.PlaceholderPicture()->Width(), 336);
    EXPECT_EQ(panel.PlaceholderPicture()->Height(), 224);
    const Picture* prepared = panel.PlaceholderPicture().get();
    EXPECT_EQ(panel.Image(), nullptr) << "preparing shows nothing";
    EXPECT_EQ(firstEntry->FileView()->ImgSize, gridCellSize) << "the grid's cell of the entry is left alone";

    // The first step draws into the prepared picture, exactly as an unshown panel draws its own,
    // and that placeholder stays on screen until the picture arrives.
    ShowItem(2, {2});
    EXPECT_EQ(panel.Image().get(), prepared);
    EXPECT_EQ(panel.Image()->Image(), FreshPlaceholder(2));
    EXPECT_EQ(panel.LoadsShown(), 0);
    *panel.gate = true;
    ASSERT_TRUE(WaitShown(1));
    EXPECT_NE(panel.Image().get(), prepared);
    EXPECT_EQ(CentreOfPicture(), singleColourOf(1) & 0xFFFFFF);

    // Resized while shown: a picture of the new size is prepared, and the shown picture stays.
    const PicturePtr loaded = panel.Image();
    panel.resize(300, 200);
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel.PlaceholderPicture()->Width() == 210; }, 2000));
    EXPECT_EQ(panel.PlaceholderPicture()->Height(), 140);
    EXPECT_EQ(panel.Image(), loaded);
    const Picture* resized = panel.PlaceholderPicture().get();
    ShowItem(3, {3});
    EXPECT_EQ(panel.Image().get(), resized);
    EXPECT_EQ(panel.Image()->Image(), FreshPlaceholder(3));
}

}  // namespace
