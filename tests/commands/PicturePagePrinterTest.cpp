// The page layout engine on a picture target: page breaks, turning (clockwise), fitting and
// filling, the minimum resolution, repetition and the grid's lower bound.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "commands/PicturePagePrinter.h"
#include "commands/PrinterGraphics.h"
#include "support/QuietServices.h"

namespace {

// A picture target that notes, at each page break, how many cells were used before it.
class RecordingTarget : public PrinterGraphics {
public:
    explicit RecordingTarget(QImage* image) : PrinterGraphics(image) {}
    // Reads through `counter`, which must therefore be set before the first break can happen. The
    // base is not called: the break is just recorded.
    void NextPage() override { breaksAt.push_back(*counter); }
    std::vector<int32_t> breaksAt;
    const int32_t* counter = nullptr;
};

// The fill is needed because a new QImage has undefined contents, and Ink takes whatever isn't
// white for drawing.
QImage Page(int w, int h) {
    QImage page(w, h, QImage::Format_ARGB32);
    page.fill(Qt::white);
    return page;
}

// Left half red, right half blue.
PicturePtr Halves(int w, int h) {
    // The two colours make the direction of a turn visible: clockwise brings the left edge to the
    // top, so red ends up above blue. At a width of 200, columns 0 to 99 are red and 100 to 199
    // blue.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    return Picture::FromQImage(image);
}

PicturePtr Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return Picture::FromQImage(image);
}

// Leaves room for colours blended by scaling. The limit is strict: a red of 216 still passes for
// 255, 215 does not.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// Bounding box of the pixels that aren't exactly white, grown one pixel at a time. It stays empty
// on an untouched page, and gaps inside the drawing don't show in it.
QRect Ink(const QImage& page) {
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) != QColor(Qt::white)) ink |= QRect(x, y, 1, 1);
    return ink;
}

}  // namespace

TEST(PicturePagePrinterTest, APageBreakComesBeforeTheFirstPictureOfANewPageOnly) {
    // With 2 x 2 cells and five pictures, the break comes during the fifth call, when four cells
    // are used. With repetition on 3 x 3, the first picture takes nine cells, so the second one's
    // break is noted at 9 and the total is 18.
    const struct {
        int32_t columns, rows, pictures;
        bool repeat;
        std::vector<int32_t> breaks;
        int32_t cells;
    } cases[] = {
        {2, 2, 5, false, {4}, 5},       // the fifth on a new page, nothing after it
        {2, 2, 4, false, {}, 4},        // exactly one page: no break
        {3, 3, 2, true, {9}, 18},       // each picture fills a page of its own
        {0, -2, 3, false, {1, 2}, 3},   // the grid counts as 1 x 1
    };
    for (const auto& c : cases) {
        QImage page = Page(90, 90);
        RecordingTarget target(&page);
        PicturePagePrinter printer(&target, c.columns, c.rows);
        int32_t used = 0;
        target.counter = &used;
        printer.ShouldRepeat = c.repeat;
        for (int32_t i = 0; i < c.pictures; ++i) {
            // Taken before the call, so a break inside DrawPicture records the cells filled before
            // this picture.
            used = printer.PrintedImgCount();
            printer.DrawPicture(Solid(10, 10, QColor(0, 0, 0)));
        }
        // The breaks are compared after Print, so a break added at the end would show too: for
        // four pictures on 2 x 2 it would be noted as 3 where none is expected.
        printer.Print();
        EXPECT_EQ(target.breaksAt, c.breaks) << c.columns << "x" << c.rows << " with " << c.pictures;
        EXPECT_EQ(printer.PrintedImgCount(), c.cells);
        // Columns and rows are raised to 1 one by one: 0 and -2 give 1 x 1, not a product of 0.
        EXPECT_EQ(printer.ImgPerPage(), std::max(1, c.columns) * std::max(1, c.rows));
    }
}

TEST(PicturePagePrinterTest, TurningFollowsTheCellsOrientationClockwise) {
    // The turned 200 x 100 picture becomes 100 x 200 and fills its cell; upright it is scaled by
    // 100/200 to 100 x 50. A square counts as needing the turn in a landscape cell, while a
    // portrait picture in a portrait cell stays upright although turning is on.
    const struct {
        const char* name;
        int pageW, pageH, picW, picH;
        bool turn;
        QSize inkSize;
        bool redOnTop;  // else red on the left
    } cases[] = {
        {"landscape in a portrait cell, turned", 100, 200, 200, 100, true, QSize(100, 200), true},
        {"landscape in a portrait cell, upright", 100, 200, 200, 100, false, QSize(100, 50), false},
        {"square in a landscape cell, turned", 200, 100, 100, 100, true, QSize(100, 100), true},
        {"portrait in a portrait cell, upright", 100, 200, 100, 200, true, QSize(100, 200), false},
    };
    for (const auto& c : cases) {
        QImage page = Page(c.pageW, c.pageH);
        {
            // The inner block ends the printer and then its target before the page is read, so
            // nothing that draws on it is left by then.
            PrinterGraphics target(&page);
            PicturePagePrinter printer(&target, 1, 1);
            // A minimum this low leaves the size to the cell; a higher one could hold the picture
            // smaller than its cell, as the placement cases below show.
            printer.MinResolution = 1;
            printer.ShouldTurnImg = c.turn;
            printer.DrawPicture(Halves(c.picW, c.picH));
            printer.Print();
        }
        const QRect ink = Ink(page);
        EXPECT_NEAR(ink.width(), c.inkSize.width(), 1) << c.name;
        EXPECT_NEAR(ink.height(), c.inkSize.height(), 1) << c.name;
        // Samples a quarter of the way in from either end, the middle of each colour, away from
        // the blended border between them. For ink of 100 x 200 at the origin that is (49, 50) and
        // (49, 149).
        const QPoint first = c.redOnTop ? QPoint(ink.center().x(), ink.top() + ink.height() / 4)
                                        : QPoint(ink.left() + ink.width() / 4, ink.center().y());
        const QPoint second = c.redOnTop ? QPoint(ink.center().x(), ink.bottom() - ink.height() / 4)
                                         : QPoint(ink.right() - ink.width() / 4, ink.center().y());
        EXPECT_TRUE(Near(page.pixelColor(first), QColor(255, 0, 0))) << c.name;
        EXPECT_TRUE(Near(page.pixelColor(second), QColor(0, 0, 255))) << c.name;
    }
}

TEST(PicturePagePrinterTest, ThePlacementFitsFillsAndHoldsTheMinimumResolution) {
    // Filling takes the larger ratio: 400 x 200 into 100 x 100 gives 0.5, so 200 x 200 source
    // pixels are enough and start at (400 - 200) / 2 = 100. Fitting takes the smaller, 0.25, and
    // centres the 50 high result at 25. At 72 dpi a scale of 2 leaves 36 dpi, below the minimum of
    // 72, so the scale drops to 1. Without a resolution and with a minimum of 144, the fitted
    // scale is halved whether it was 2 or 0.5.
    const struct {
        const char* name;
        int pw, ph;
        QRectF cell;
        bool removeMargin;
        int32_t minimum;
        double dpi;
        double scale;
        QRect destination, source;
    } cases[] = {
        {"filling crops the centre", 400, 200, QRectF(0, 0, 100, 100), true, 1, 0, 0.5, QRect(0, 0, 100, 100),
         QRect(100, 0, 200, 200)},
        {"fitting keeps the whole", 400, 200, QRectF(0, 0, 100, 100), false, 1, 0, 0.25, QRect(0, 25, 100, 50),
         QRect(0, 0, 400, 200)},
        {"72 dpi at scale 2, minimum 72", 50, 50, QRectF(0, 0, 100, 100), false, 72, 72, 1.0, QRect(25, 25, 50, 50),
         QRect(0, 0, 50, 50)},
        {"no resolution, minimum 144", 50, 50, QRectF(0, 0, 100, 100), false, 144, 0, 1.0, QRect(25, 25, 50, 50),
         QRect(0, 0, 50, 50)},
        {"no resolution, minimum 144 at scale 0.5", 200, 200, QRectF(0, 0, 100, 100), false, 144, 0, 0.25,
         QRect(25, 25, 50, 50), QRect(0, 0, 200, 200)},
        {"minimum 1 with F = 0", 50, 50, QRectF(0, 0, 100, 100), false, 1, 1.5, 0.0, QRect(50, 50, 0, 0), QRect()},
    };
    for (const auto& c : cases) {
        // Place works from numbers alone, so no page or target is needed. One resolution serves
        // both directions.
        const PicturePagePrinter::Placement p =
            PicturePagePrinter::Place(c.pw, c.ph, c.cell, false, c.removeMargin, c.minimum, c.dpi, c.dpi);
        EXPECT_DOUBLE_EQ(p.scale, c.scale) << c.name;
        EXPECT_EQ(p.destination, c.destination) << c.name;
        // At scale 0 the source has no meaning and isn't compared; the destination still is, as an
        // empty rectangle at the cell's centre.
        if (c.scale > 0) {
            EXPECT_EQ(p.source, c.source) << c.name;
        }
    }
}

// The solid pictures are black, so any drawing would show up as ink at the end. One column and two
// rows on this page give cells of 100 x 50, which is where the scale of 2 for a 25 x 25 picture
// comes from.
TEST(PicturePagePrinterTest, AnEmptyCellAndAZeroSizePictureDrawNothingButCount) {
    QImage page = Page(100, 100);
    {
        PrinterGraphics target(&page);
        PicturePagePrinter printer(&target, 1, 2);
        printer.MinResolution = 1;
        // Resolution 1.5 at scale 2: its effective resolution truncates to 0, so the scale does.
        printer.DrawPicture(Solid(25, 25, QColor(0, 0, 0)), 1.5, 1.5);
        EXPECT_EQ(printer.PrintedImgCount(), 1);
        // Differs from the null picture below: this one exists but has no pixels, so it takes a
        // cell.
        printer.DrawPicture(std::make_shared<Picture>(0, 0, false));
        EXPECT_EQ(printer.PrintedImgCount(), 2) << "a zero-size picture uses its cell";
        printer.DrawPicture(nullptr);
        EXPECT_EQ(printer.PrintedImgCount(), 2) << "no picture, no cell";
        printer.Print();
        // An ordinary picture that could be drawn, so an unchanged count is due to Print having
        // ended the job.
        printer.DrawPicture(Solid(25, 25, QColor(0, 0, 0)));
        EXPECT_EQ(printer.PrintedImgCount(), 2) << "nothing after Print";
    }
    EXPECT_TRUE(Ink(page).isEmpty());
}

TEST(PicturePagePrinterTest, RepeatedCellsKeepTheFirstCellsScaleAndTurn) {
    QImage page = Page(300, 300);
    {
        PrinterGraphics target(&page);
        PicturePagePrinter printer(&target, 3, 3);
        printer.MinResolution = 1;
        printer.ShouldRepeat = true;
        // A single call has to fill all nine cells. The 50 x 50 picture is doubled to cover its
        // 100 x 100 cell, so each centre sampled below must be green.
        printer.DrawPicture(Solid(50, 50, QColor(0, 128, 0)));
        printer.Print();
    }
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_TRUE(Near(page.pixelColor(column * 100 + 50, row * 100 + 50), QColor(0, 128, 0)))
                << "cell " << row << "," << column;
}

TEST(PicturePagePrinterTest, APreparedPictureIsScaledAndTurnedWholeOntoTheCanvas) {
    // A left-to-right ramp: every row alike, so a band drawn twice, shifted or left white shows as
    // a row (or, turned, a column) that differs from the first.
    QImage ramp(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y) {
        // RGB32 stores one 32-bit value per pixel, which is what lets a scan line be written as
        // QRgb.
        auto* row = reinterpret_cast<QRgb*>(ramp.scanLine(y));
        // Red climbs from 0 at the left to 255 at x = 2999 while blue falls, so both ends and the
        // direction can be read from the colour.
        for (int x = 0; x < ramp.width(); ++x) row[x] = qRgb(x * 255 / 2999, 40, 255 - x * 255 / 2999);
    }
    // 600 / 72 pixels per point make 150 points 1250 pixels and 100 points 833.3, rounded up to
    // 834. The turned case swaps cell and result.
    const struct {
        bool turn;
        QSizeF cell;
        QSize handed;
    } cases[] = {
        {false, {150, 100}, {1250, 834}},  // 600 dpi over 150 x 100 points (ceil of the units)
        {true, {100, 150}, {834, 1250}},   // turned clockwise: the ramp runs top to bottom
    };
    for (const auto& c : cases) {
        PicturePagePrinter::CellJob job;
        job.cell = c.cell;
        job.shouldTurn = c.turn;
        job.minResolution = 1;
        job.pixelsPerUnit = 600.0 / 72.0;
        int canvases = 0;
        // Prepare gets its canvas from this callback, and no target is involved. The callback must
        // return an image of the size and format asked for.
        const auto prepared = PicturePagePrinter::Prepare(job, ramp, ramp.size(), 0, 0, [&](QSize size, QImage::Format f) {
            ++canvases;
            QImage stale(size, f);
            stale.fill(Qt::black);  // leftover memory must not show
            return stale;
        });
        ASSERT_TRUE(prepared.drawn);
        // One canvas has to hold the whole result; the picture isn't handed over in pieces.
        EXPECT_EQ(canvases, 1);
        const QImage& img = prepared.image;
        ASSERT_LE(std::abs(img.width() - c.handed.width()), 2) << c.turn;
        ASSERT_LE(std::abs(img.height() - c.handed.height()), 2) << c.turn;
        // Along the ramp: red rises from the start (left, or top when turned).
        const QColor first = img.pixelColor(0, 0);
        const QColor last = img.pixelColor(img.width() - 1, img.height() - 1);
        EXPECT_LT(first.red(), 10) << c.turn;
        EXPECT_GT(last.red(), 245) << c.turn;
        int worst = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor here = img.pixelColor(x, y);
                // The reference is the pixel with the same place along the ramp: the first one of
                // this row when turned, otherwise the first one of this column.
                const QColor line = c.turn ? img.pixelColor(0, y) : img.pixelColor(x, 0);
                worst = std::max({worst, std::abs(here.red() - line.red()), std::abs(here.green() - line.green()),
                                  std::abs(here.blue() - line.blue())});
            }
        // Two levels allow for rounding in the scaling. A band still showing the black canvas
        // would be off by up to 255.
        EXPECT_LE(worst, 2) << "turned " << c.turn;
    }
}

namespace {

// A printer target over a page picture that notes when it is released (the job sent).
class ReleasedTarget : public PrinterGraphics {
public:
    ReleasedTarget(QImage* image, bool* released) : PrinterGraphics(image), m_released(released) {}
    // The flag is written through a pointer this class doesn't own, so it has to outlive the
    // target.
    ~ReleasedTarget() override { *m_released = true; }

private:
    bool* m_released;
};

// The print dialog as the output services give it: answered with a page, or cancelled.
class DialogOutputService : public QuietOutput {
public:
    // Asked and parent are noted before the cancel check, so a cancelled dialog counts too. A null
    // result stands for cancelling; otherwise the caller owns the target and decides when it is
    // released.
    std::unique_ptr<PrinterGraphics> GetPrinter(QWidget* parent) override {
        ++asked;
        parents.push_back(parent);
        if (cancel) return nullptr;
        return std::make_unique<ReleasedTarget>(page, &released);
    }
    QImage* page = nullptr;
    bool cancel = false;
    bool released = false;
    int asked = 0;
    std::vector<QWidget*> parents;
};

}  // namespace

TEST(PicturePagePrinterTest, WithoutATargetItAsksThePrintDialogAndPrintsOnItsAnswer) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "answered");
        QImage page = Page(120, 80);
        auto service = std::make_shared<DialogOutputService>();
        service->page = &page;
        service->cancel = cancel;
        // The installed service is shared state, so the former one is kept and put back further
        // down. Page and cancel are set first because the printer asks for its target as soon as
        // it is constructed.
        const std::shared_ptr<OutputService> previous = OutputService::Install(service);
        {
            // With no arguments the dialog comes up in the constructor, with a null parent, and
            // the grid is one cell.
            PicturePagePrinter printer;
            EXPECT_EQ(service->asked, 1);
            EXPECT_EQ(service->parents, std::vector<QWidget*>{nullptr});
            EXPECT_EQ(printer.ImgPerPage(), 1);
            printer.DrawPicture(Solid(40, 40, QColor(255, 0, 0)));
            EXPECT_FALSE(service->released) << "held until Print";
            printer.Print();
            // Checked while the printer is still alive, so the release is the work of Print and
            // not of the printer's destructor. After a cancel there was no target to release.
            EXPECT_EQ(service->released, !cancel) << "Print sends the job";
            // Without a target, DrawPicture uses no cell, so the count stays 0.
            EXPECT_EQ(printer.PrintedImgCount(), cancel ? 0 : 1);
        }
        // Put back before the ASSERT below, which would leave the test early and keep this service
        // installed.
        OutputService::Install(previous);
        if (cancel) {
            EXPECT_TRUE(Ink(page).isEmpty());
        } else {
            // One cell over the page: the square picture drawn square, centred on the page.
            const QRect ink = Ink(page);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_EQ(ink.width(), ink.height());
            // For a centred span, left plus right equals the width less one: 80 pixels centred on
            // 120 run from 20 to 99, and the sum is 119. The size itself isn't fixed here.
            EXPECT_LE(std::abs(ink.left() + ink.right() - (page.width() - 1)), 1);
            EXPECT_LE(std::abs(ink.top() + ink.bottom() - (page.height() - 1)), 1);
            EXPECT_TRUE(Near(page.pixelColor(60, 40), QColor(255, 0, 0)));
        }
    }
}
