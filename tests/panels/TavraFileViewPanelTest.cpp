// The thumbnail grid's layout and drawing on a sandbox folder: columns and cells from the panel
// size and image size, the hit tests on the last drawn cells (a shared edge belongs to the lower
// number, inner boxes need a strict overlap), ViewRange past Count, the backdrop reused at the
// same size, cells converted once per rebuild and drawn with their masks, the rubber band, and
// the pictures released when the folder changes.
#include "panels/TavraFileViewPanel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "support/Sandbox.h"

namespace {

class TestGrid : public TavraFileViewPanel {
public:
    using TavraFileViewPanel::GetFileNumAtPoint;
    using TavraFileViewPanel::GetFileNumInRect;
    void StartBand(int32_t pressX, int32_t pressY, int32_t x, int32_t y) {
        MouseClickInfo.emplace(pressX, pressY);
        StatesDragType = 2;
        MouseDragPoint = QPoint(x, y);
    }
};

class TavraFileViewPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 14; ++i) box.MakeFile(QStringLiteral("pics/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        folder = TavraFolder::New(box.Item(QStringLiteral("pics")));
        grid.resize(500, 400);
        grid.SetFolder(folder);
        ASSERT_EQ(grid.Count(), 14);
    }
    QRect CellOf(int32_t n) {
        const std::shared_ptr<TavraFileView> view = grid.ItemViews(n);
        return view ? QRect(view->Left, view->Top, view->Width, view->Height) : QRect();
    }

    Sandbox box;
    TavraFolderPtr folder;
    TestGrid grid;
};

TEST_F(TavraFileViewPanelTest, CellsFollowThePanelAndImageSize) {
    EXPECT_EQ(grid.GetImgSize(), 80);
    EXPECT_EQ(grid.GetXCount(), 5);  // (500 - 12) / 94
    grid.Redraw();
    const QRect first = CellOf(1);
    EXPECT_EQ(first.topLeft(), QPoint(6, 6));
    EXPECT_EQ(first.width(), 97);
    EXPECT_EQ(CellOf(4), QRect(297, 6, 97, first.height()));
    EXPECT_EQ(CellOf(6), QRect(6, 6 + first.height(), 97, first.height()));
    TavraFileView measure;
    measure.ImgSize = 80;
    const int32_t rows = 388 / measure.MinHeight();
    ASSERT_GE(rows, 1);
    EXPECT_EQ(grid.GetYCount(), rows);
    EXPECT_EQ(first.height(), 388 / rows);

    grid.ChangeSize(586);  // a minimum cell width of 600
    EXPECT_EQ(grid.GetImgSize(), 586);
    EXPECT_EQ(grid.GetXCount(), 1);
    EXPECT_EQ(grid.GetYCount(), 1);
    grid.Redraw();
    EXPECT_EQ(CellOf(1), QRect(6, 6, 488, 388));
    EXPECT_EQ(grid.ItemViews(1)->ImgSize, 586);

    grid.resize(40, 30);  // narrower and lower than one cell plus the margins
    EXPECT_EQ(grid.GetXCount(), 1);
    EXPECT_EQ(grid.GetYCount(), 1);
}

TEST_F(TavraFileViewPanelTest, PointHitsTheLowerNumberOnASharedEdgeAndNothingInTheMargin) {
    grid.Redraw();
    const int32_t y = CellOf(3).center().y();
    struct Hit {
        int32_t x, y, item;
    };
    for (const Hit& h : {Hit{297, y, 3}, Hit{296, y, 3}, Hit{298, y, 4}, Hit{6, 6, 1}, Hit{5, 20, 0}, Hit{20, 5, 0},
                         Hit{103, CellOf(1).bottom() + 1, 1}, Hit{104, CellOf(1).bottom() + 2, 7}})
        EXPECT_EQ(grid.GetFileNumAtPoint(h.x, h.y), h.item) << h.x << "," << h.y;
    // The cells past the last item are empty.
    ASSERT_GT(grid.GetYCount() * 5, 14);
    EXPECT_EQ(grid.GetFileNumAtPoint(CellOf(14).right() + 10, CellOf(14).center().y()), 0);
}

TEST_F(TavraFileViewPanelTest, RectSelectsInnerBoxesItOverlapsStrictly) {
    grid.Redraw();
    // Item 1's inner box starts at x 13, item 4's at x 304; their top is a tenth of the box down.
    const int32_t boxTop = FileViewGridGeometry::InnerBox(CellOf(1)).y();
    ASSERT_EQ(FileViewGridGeometry::InnerBox(CellOf(4)).x(), 304);
    struct RectCase {
        int32_t x, y, width, height;
        std::vector<int32_t> items;
    };
    for (const RectCase& c : {RectCase{0, 20, 13, 10, {}}, RectCase{0, 20, 14, 10, {1}}, RectCase{14, 30, -14, -10, {1}},
                              RectCase{0, 0, 100, boxTop, {}}, RectCase{0, 0, 100, boxTop + 1, {1}}, RectCase{50, 20, 254, 10, {1, 2, 3}},
                              RectCase{304, 30, -254, -10, {1, 2, 3}}, RectCase{50, 20, 255, 10, {1, 2, 3, 4}}})
        EXPECT_EQ(grid.GetFileNumInRect(c.x, c.y, c.width, c.height), c.items)
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
}

TEST_F(TavraFileViewPanelTest, ViewRangeReportsTheLastLayoutAlsoPastCount) {
    EXPECT_EQ(grid.ViewRange(), (Coodinates::sRange{0, 1}));  // right after the folder change
    const int32_t cells = grid.GetXCount() * grid.GetYCount();
    struct RangeCase {
        int32_t firstNum, start;
    };
    for (const RangeCase& c : {RangeCase{0, 1}, RangeCase{-4, 1}, RangeCase{6, 6}, RangeCase{11, 11}, RangeCase{99, 14}}) {
        grid.SetFirstNum(c.firstNum);
        grid.Redraw();
        EXPECT_EQ(grid.ViewRange(), (Coodinates::sRange{c.start, cells})) << c.firstNum;
        EXPECT_EQ(grid.GetFileNumAtPoint(10, 10), c.start) << c.firstNum;
    }
    EXPECT_GT(grid.ViewRange().Start + grid.ViewRange().Length - 1, grid.Count());

    const TavraFolderPtr empty = TavraFolder::New(box.MakeFolder(QStringLiteral("empty")));
    grid.SetFolder(empty);
    grid.Redraw();
    EXPECT_EQ(grid.ViewRange(), (Coodinates::sRange{0, 1}));
    EXPECT_EQ(grid.GetFileNumAtPoint(10, 10), 0);
    EXPECT_TRUE(grid.GetFileNumInRect(0, 0, 500, 400).empty());
}

TEST_F(TavraFileViewPanelTest, BackdropIsReusedAtTheSameSizeAndPremultiplied) {
    grid.Redraw();
    ASSERT_FALSE(grid.Backdrop().isNull());
    EXPECT_EQ(grid.Backdrop().size(), QSize(500, 400));
    EXPECT_EQ(grid.Backdrop().format(), QImage::Format_ARGB32_Premultiplied);
    const uchar* const bits = grid.Backdrop().constBits();
    grid.Redraw();
    EXPECT_EQ(grid.Backdrop().constBits(), bits);
    grid.resize(520, 300);
    grid.Redraw();
    EXPECT_EQ(grid.Backdrop().size(), QSize(520, 300));

    // An empty folder shows the background alone.
    grid.SetFolder(TavraFolder::New(box.MakeFolder(QStringLiteral("empty"))));
    grid.Redraw();
    const QImage& backdrop = grid.Backdrop();
    const QRgb fill = backdrop.pixel(0, 0);
    int32_t others = 0;
    for (int y = 0; y < backdrop.height(); y += 7)
        for (int x = 0; x < backdrop.width(); x += 7) others += backdrop.pixel(x, y) != fill;
    EXPECT_EQ(others, 0);
}

// The grid's one-pass conversion gives the pixels of the picture's ARGB form converted by Qt:
// every mask level over colours with every channel value, an unmasked picture, and a picture
// whose mask was never written (all opaque).
TEST(TavraFileViewPanelPictures, PremultipliedPictureEqualsTheConvertedAlphaForm) {
    const PicturePtr levels = Picture::New(256, 9);
    const PicturePtr mask = levels->Mask(true);
    for (int y = 0; y < 9; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(levels->Image().scanLine(y));
        uchar* level = mask->Image().scanLine(y);
        for (int x = 0; x < 256; ++x) {
            row[x] = qRgb((x * 7 + y * 31) & 0xFF, (255 - x + y * 13) & 0xFF, (x * y) & 0xFF);
            level[x] = uchar((x + y * 29) & 0xFF);
        }
    }
    const PicturePtr plain = Picture::New(13, 7);
    plain->Graphics().SetForeColor(RGB(10, 200, 30));
    plain->Graphics().FillRect(2, 1, 5, 4);
    const PicturePtr blackMask = Picture::New(6, 5);
    blackMask->Mask(true);
    for (const PicturePtr& picture : {levels, plain, blackMask}) {
        const QImage expected = picture->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage made = TavraFileViewPanel::PremultipliedPicture(*picture);
        ASSERT_EQ(made.format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(made.size(), expected.size());
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                ASSERT_EQ(made.pixel(x, y), expected.pixel(x, y)) << picture->Width() << ": " << x << "," << y;
    }
}

TEST_F(TavraFileViewPanelTest, CellsAreConvertedOncePerRebuildAndDrawnThroughTheirMasks) {
    grid.Redraw();
    const int32_t drawn = std::min(14, grid.GetXCount() * grid.GetYCount());
    EXPECT_EQ(grid.CellConversionCount(), drawn);
    grid.Redraw();
    EXPECT_EQ(grid.CellConversionCount(), drawn);
    grid.ItemViews(2)->Update();
    grid.Redraw();
    EXPECT_EQ(grid.CellConversionCount(), drawn + 1);

    // Where the cell's mask is white the background shows; where it is black, the cell.
    const TavraFilePtr item = folder->GetContentsAtNum(2);
    const QRect cell = CellOf(2);
    const PicturePtr picture = item->FileView()->GetImgView(*item, cell.width(), cell.height());
    ASSERT_TRUE(picture && picture->HasMask());
    const QImage& image = picture->Image();
    const QImage& mask = picture->Mask()->Image();
    const QImage& backdrop = grid.Backdrop();
    const QRgb fill = backdrop.pixel(2, 2);
    int32_t clear = 0, opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int level = qGray(mask.pixel(x, y));
            const QRgb shown = backdrop.pixel(cell.x() + x, cell.y() + y);
            if (level == 255) {
                ++clear;
                ASSERT_EQ(shown, fill) << x << "," << y;
            } else if (level == 0) {
                ++opaque;
                ASSERT_EQ(shown, image.pixel(x, y) | 0xFF000000u) << x << "," << y;
            }
        }
    EXPECT_GT(clear, 0);
    EXPECT_GT(opaque, 0);
}

TEST_F(TavraFileViewPanelTest, RubberBandDarkensItsAreaAndHasAWhiteOutline) {
    grid.Redraw();
    const QImage plain = grid.Backdrop().copy();
    grid.StartBand(100, 50, 40, 120);  // the band (40, 50) to (99, 119)
    grid.Redraw();
    const QImage& banded = grid.Backdrop();
    for (const QPoint& p : {QPoint(40, 50), QPoint(99, 50), QPoint(40, 119), QPoint(99, 119), QPoint(70, 50)})
        EXPECT_EQ(banded.pixel(p) & 0xFFFFFFu, 0xFFFFFFu) << p.x() << "," << p.y();
    const QRgb before = plain.pixel(70, 85);
    const QRgb after = banded.pixel(70, 85);
    EXPECT_NEAR(qRed(after), qRed(before) * 192 / 255, 2);
    EXPECT_NEAR(qGreen(after), qGreen(before) * 192 / 255, 2);
    EXPECT_EQ(banded.pixel(39, 85), plain.pixel(39, 85));
    EXPECT_EQ(banded.pixel(100, 85), plain.pixel(100, 85));
}

TEST_F(TavraFileViewPanelTest, LeavingAFolderKeepsOnlyTheShownCellsPictures) {
    grid.resize(500, 130);  // one row of five
    ASSERT_EQ(grid.GetYCount(), 1);
    grid.SetFirstNum(1);
    grid.Redraw();
    grid.SetFirstNum(6);
    grid.Redraw();
    std::vector<PicturePtr> before(15);
    for (int32_t n = 1; n <= 10; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        before[n] = item->FileView()->GetImgView(*item, 97, CellOf(n).height());
    }
    grid.SetFolder(TavraFolder::New(box.MakeFolder(QStringLiteral("next"))));
    for (int32_t n = 1; n <= 10; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        const PicturePtr after = item->FileView()->GetImgView(*item, 97, before[n] ? before[n]->Height() : 1);
        EXPECT_EQ(after == before[n], n >= 6) << n;
    }
}

// A folder too large to walk at once is sized and let go of between events: once the events ran,
// its last item's cell view has the grid's size, and leaving the folder dropped the cell views of
// the items not shown (a new one is made) while the shown ones stay.
TEST_F(TavraFileViewPanelTest, LargeFolderIsSizedAndLetGoOfBetweenEvents) {
    constexpr int32_t kItems = 9000;
    for (int32_t i = 1; i <= kItems; ++i) box.MakeFile(QStringLiteral("big/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
    const TavraFolderPtr big = TavraFolder::New(box.Item(QStringLiteral("big")));
    ASSERT_EQ(big->Count(), kItems);
    const auto eventsUntil = [](const std::function<bool()>& done) {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    const TavraFilePtr last = big->GetContentsAtNum(kItems);
    grid.ChangeSize(64);
    grid.SetFolder(big);
    EXPECT_TRUE(eventsUntil([&] { return last->FileView()->ImgSize == 64; }));
    const std::shared_ptr<TavraFileView> lastView = last->FileView();
    grid.Redraw();
    const std::shared_ptr<TavraFileView> firstView = big->GetContentsAtNum(1)->FileView();

    grid.SetFolder(folder);
    EXPECT_TRUE(eventsUntil([&] { return last->FileView() != lastView; }));
    EXPECT_EQ(big->GetContentsAtNum(1)->FileView(), firstView);
    EXPECT_EQ(folder->GetContentsAtNum(14)->FileView()->ImgSize, 64);
}

TEST_F(TavraFileViewPanelTest, OpenIsRaisedOnTheFirstShowOnly) {
    QSignalSpy opened(&grid, &TavraFileViewPanel::Open);
    grid.show();
    grid.hide();
    grid.show();
    EXPECT_EQ(opened.count(), 1);
}

}  // namespace
