// The grid redraws in place: a redraw that changes nothing draws no cell, a scroll by whole rows
// draws only the rows that came into view and the cells that changed, and every such backdrop
// equals, pixel for pixel, a full redraw of the same state by a second grid.
#include "panels/TavraFileViewPanel.h"

#include <QColor>
#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>

#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "FileViewPanelReferenceGrid.h"
#include "model/TavraFolder.h"
#include "support/ImageCompare.h"
#include "support/Sandbox.h"

namespace {

class TavraFileViewPanelRedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Text files (type icons, each with its own name) and pictures with previews, mixed, so
        // that a cell drawn at the wrong place shows.
        for (int i = 1; i <= kItems; ++i) {
            const QString name = QStringLiteral("pics/f%1").arg(i, 2, 10, QLatin1Char('0'));
            if (i % 3 == 0) {
                box.MakeFolder(QStringLiteral("pics"));
                QImage image(40 + i, 30, QImage::Format_RGB32);
                image.fill(QColor(i * 4, 255 - i * 4, (i * 37) % 256));
                ASSERT_TRUE(image.save(box.Path(name + QStringLiteral(".png")), "PNG"));
            } else {
                box.MakeFile(name + QStringLiteral(".txt"), "text");
            }
        }
        folder = TavraFolder::New(box.Item(QStringLiteral("pics")));
        for (BandedFileViewPanel* g : {&grid, &reference}) {
            g->resize(500, 400);
            g->SetFolder(folder);
        }
        ASSERT_EQ(grid.Count(), kItems);
        for (int32_t n = 1; n <= kItems; ++n) {
            const TavraFilePtr item = folder->GetContentsAtNum(n);
            item->FileView()->ImgSize = grid.GetImgSize();
            if (item->GetFolderItem().NativePath().endsWith(QStringLiteral(".png"))) item->Preview(true);
        }
        columns = grid.GetXCount();
        rows = grid.GetYCount();
        ASSERT_GE(rows, 3);
    }

    void ExpectEqualToAFullRedraw() { ::ExpectEqualToAFullRedraw(reference, grid); }

    static constexpr int32_t kItems = 60;
    Sandbox box;
    TavraFolderPtr folder;
    BandedFileViewPanel grid;
    BandedFileViewPanel reference;
    int32_t columns = 0;
    int32_t rows = 0;
};

TEST_F(TavraFileViewPanelRedrawTest, ScrollsByRowsDrawOnlyTheRowsThatCameIntoView) {
    grid.SetFirstNum(1);
    grid.Redraw();
    ASSERT_TRUE(grid.LastRedrawWasFull());
    struct Step {
        const char* name;
        std::function<int32_t(int32_t)> first;  // the new first number from the one shown
        std::function<void()> change;           // done before the redraw; may be empty
        bool full;
        std::function<int32_t()> cellsDrawn;
    };
    const int32_t c = columns;
    const int32_t r = rows;
    const auto item = [this](int32_t n) { return folder->GetContentsAtNum(n); };
    const std::vector<Step> steps = {
        {"down a row", [c](int32_t f) { return f + c; }, nullptr, false, [c] { return c; }},
        {"down two rows", [c](int32_t f) { return f + 2 * c; }, nullptr, false, [c] { return 2 * c; }},
        {"up a row", [c](int32_t f) { return f - c; }, nullptr, false, [c] { return c; }},
        {"nothing moved, nothing changed", [](int32_t f) { return f; }, nullptr, false, [] { return 0; }},
        {"up a row while a kept cell was rebuilt", [c](int32_t f) { return f - c; },
         [&item, this, c] { item(grid.FirstNum() + c)->FileView()->Update(); }, false, [c] { return c + 1; }},
        {"down a row while a kept cell was selected", [c](int32_t f) { return f + c; },
         [&item, this, c] { item(grid.FirstNum() + 2 * c + 1)->SetSelect(true); }, false, [c] { return c + 1; }},
        {"a page down", [c, r](int32_t f) { return f + c * r; }, nullptr, true, [c, r] { return c * r; }},
        {"up a row into the kept rows", [c](int32_t f) { return f - c; }, nullptr, false, [c] { return c; }},
        {"not by whole rows", [](int32_t f) { return f + 1; }, nullptr, true, [c, r] { return c * r; }},
        {"back by one", [](int32_t f) { return f - 1; }, nullptr, true, [c, r] { return c * r; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change) step.change();
        grid.SetFirstNum(step.first(grid.FirstNum()));
        grid.Redraw();
        EXPECT_EQ(grid.LastRedrawWasFull(), step.full);
        EXPECT_EQ(grid.CellsDrawnCount(), step.cellsDrawn());
        ExpectEqualToAFullRedraw();
    }
}

TEST_F(TavraFileViewPanelRedrawTest, RowsPastTheLastItemAreClearedWhenScrolledIn) {
    // The last rows of the folder: cells past Count show the background.
    const int32_t lastRowFirst = ((kItems - 1) / columns) * columns + 1;
    const int32_t startFirst = lastRowFirst - (rows - 1) * columns;
    ASSERT_GT(startFirst, columns);
    for (const int32_t first : {startFirst, startFirst + columns, startFirst, startFirst - columns, startFirst}) {
        SCOPED_TRACE(first);
        grid.SetFirstNum(first);
        grid.Redraw();
        ExpectEqualToAFullRedraw();
    }
    EXPECT_FALSE(grid.LastRedrawWasFull());
}

TEST_F(TavraFileViewPanelRedrawTest, BandsSizesAndFoldersDrawInFull) {
    grid.Redraw();
    struct Case {
        const char* name;
        std::function<void()> act;
        bool bandShown;
    };
    const std::vector<Case> cases = {
        {"rubber band drawn", [this] { grid.StartBand(100, 50, 40, 120); }, true},
        {"rubber band gone", [this] { grid.EndBand(); }, false},
        {"image size changed", [this] { grid.ChangeSize(100); }, false},
        {"panel resized", [this] { grid.resize(520, 380); }, false},
        {"other folder", [this] { grid.SetFolder(TavraFolder::New(box.Item(QStringLiteral("pics")))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        grid.Redraw();
        EXPECT_TRUE(grid.LastRedrawWasFull());
        EXPECT_GT(grid.CellsDrawnCount(), 0);
        // The next redraw of the same state writes nothing; one with a band on show draws it all
        // again (the band moves with the pointer).
        const QImage before = grid.Backdrop().copy();
        grid.Redraw();
        EXPECT_EQ(grid.LastRedrawWasFull(), c.bandShown);
        EXPECT_EQ(grid.CellsDrawnCount() > 0, c.bandShown);
        EXPECT_EQ(FirstPixelDifference(before, grid.Backdrop()), "");
    }
}

// A window-sized grid keeps its pictures in mappings of their own: rows still move in place there,
// and a backdrop handed out (the page's thumbnail keeps one) stays as it was drawn while the grid
// draws on, and outlives the grid.
TEST_F(TavraFileViewPanelRedrawTest, LargeGridsMoveRowsInPlaceAndHandedOutBackdropsStay) {
    for (BandedFileViewPanel* g : {&grid, &reference}) g->resize(1400, 900);
    const int32_t c = grid.GetXCount();
    ASSERT_GE(grid.GetYCount(), 3);
    ASSERT_LT(c * 2, kItems);
    grid.SetFirstNum(1);
    grid.Redraw();
    ASSERT_TRUE(grid.LastRedrawWasFull());
    ExpectEqualToAFullRedraw();

    QImage handedOut = grid.Backdrop();
    const QImage asDrawn = handedOut.copy();
    grid.SetFirstNum(1 + c);
    grid.Redraw();
    EXPECT_FALSE(grid.LastRedrawWasFull());
    EXPECT_EQ(grid.CellsDrawnCount(), c);
    ExpectEqualToAFullRedraw();
    EXPECT_EQ(FirstPixelDifference(asDrawn, handedOut), "");

    handedOut = grid.Backdrop();
    const QImage lastDrawn = handedOut.copy();
    {
        BandedFileViewPanel gone;
        gone.resize(1400, 900);
        gone.SetFolder(folder);
        gone.SetFirstNum(grid.FirstNum());
        gone.Redraw();
        handedOut = gone.Backdrop();
        EXPECT_EQ(FirstPixelDifference(lastDrawn, handedOut), "");
    }
    EXPECT_EQ(FirstPixelDifference(lastDrawn, handedOut), "");
}

}  // namespace

namespace {

// Scrolls the grid by whole rows (positive: down) and redraws it.
void ScrollRows(TavraFileViewPanel& grid, int32_t rowsDown) {
    grid.SetFirstNum(grid.FirstNum() + rowsDown * grid.GetXCount());
    grid.Redraw();
}

}  // namespace

// A row scrolled out of view keeps its converted cell pictures while it stays within the kept
// rows: scrolled back, it is copied without converting; a row taken further out converts again.
TEST_F(TavraFileViewPanelRedrawTest, RowsScrolledOutKeepTheirConvertedCellsNearTheView) {
    const int32_t near = TavraFileViewPanel::kNearRows;
    ASSERT_GE(kItems, (near + 2 + rows) * columns) << "the folder is too short for the case";
    struct Case {
        int32_t rowsOut;
        int32_t conversionsBack;  // conversions of the steps back up
    };
    // A step of one row at a time, so that every step is drawn in place.
    const std::vector<Case> cases = {{1, 0}, {near, 0}, {near + 1, columns}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsOut);
        grid.SetFirstNum(1);
        grid.ChangeSize(grid.GetImgSize());  // forgets the drawn state: a full redraw
        grid.Redraw();
        ASSERT_TRUE(grid.LastRedrawWasFull());
        for (int32_t i = 0; i < c.rowsOut; ++i) ScrollRows(grid, 1);
        ASSERT_FALSE(grid.LastRedrawWasFull());
        const int32_t converted = grid.CellConversionCount();
        for (int32_t i = 0; i < c.rowsOut; ++i) ScrollRows(grid, -1);
        EXPECT_FALSE(grid.LastRedrawWasFull());
        EXPECT_EQ(grid.FirstNum(), 1);
        EXPECT_EQ(grid.CellConversionCount() - converted, c.conversionsBack);
        ExpectEqualToAFullRedraw();
    }
}

// New previews that land for cells in view and in the kept rows around it are built and converted
// by PrepareCellsNearView, without drawing; the redraws that show them then only copy. Cells
// further out are left for when they come into view.
TEST_F(TavraFileViewPanelRedrawTest, PreparedCellsAreShownWithoutBuildingOrConverting) {
    const int32_t near = TavraFileViewPanel::kNearRows;
    const int32_t c = columns;
    const int32_t first = 1 + (near + 1) * c;  // rows above: near kept ones and one further out
    ASSERT_GE(kItems, first + (rows + 1) * c - 1) << "the folder is too short for the case";
    // Before the first redraw the layout is unknown: nothing is prepared.
    grid.SetFirstNum(first);
    EXPECT_EQ(grid.PrepareCellsNearView(), 0);
    grid.Redraw();
    ASSERT_TRUE(grid.LastRedrawWasFull());
    const QImage shown = grid.Backdrop().copy();

    // Marked: the row just above the view, a cell in view, the row just below it, and a cell of
    // the row further out than the kept ones.
    const auto mark = [this](int32_t n) { folder->GetContentsAtNum(n)->FileView()->Update(); };
    for (int32_t n = first - c; n < first; ++n) mark(n);
    mark(first + 1);
    for (int32_t n = first + rows * c; n < first + (rows + 1) * c; ++n) mark(n);
    const int32_t outside = first - (near + 1) * c;
    mark(outside);

    const int32_t built = grid.CellBuildCount();
    const int32_t converted = grid.CellConversionCount();
    EXPECT_EQ(grid.PrepareCellsNearView(), 2 * c + 1);
    EXPECT_EQ(grid.CellBuildCount() - built, 2 * c + 1);
    EXPECT_EQ(grid.CellConversionCount() - converted, 2 * c + 1);
    EXPECT_EQ(FirstPixelDifference(shown, grid.Backdrop()), "") << "preparing draws nothing";
    EXPECT_TRUE(folder->GetContentsAtNum(outside)->FileView()->HasChanged.load());

    // The cell in view and the rows scrolled into view come from what was prepared.
    struct Step {
        const char* name;
        int32_t rowsDown;
    };
    for (const Step& step : {Step{"in place", 0}, Step{"up a row", -1}, Step{"down two rows", 2}}) {
        SCOPED_TRACE(step.name);
        ScrollRows(grid, step.rowsDown);
        EXPECT_FALSE(grid.LastRedrawWasFull());
        EXPECT_EQ(grid.CellBuildCount() - built, 2 * c + 1);
        EXPECT_EQ(grid.CellConversionCount() - converted, 2 * c + 1);
        ExpectEqualToAFullRedraw();
    }
}

// A window's first frame: the grid plots its cells straight into the backdrop, names, frames and
// loaded previews, without the type icons and without making or converting a cell picture; the
// next redraw after that draws every cell again, and the backdrop is then a full redraw's.
TEST_F(TavraFileViewPanelRedrawTest, PlottedCellsAreMadeInPlaceByTheNextRedraw) {
    grid.SetFirstNum(1);
    reference.SetFirstNum(1);
    reference.Redraw();
    const QImage full = reference.Backdrop().copy();

    grid.SetPlotCells(true);
    const int32_t builds = grid.CellBuildCount();
    grid.Redraw();
    ASSERT_TRUE(grid.LastRedrawWasFull());
    EXPECT_EQ(grid.CellsDrawnCount(), columns * rows);
    EXPECT_EQ(grid.CellConversionCount(), 0);
    EXPECT_EQ(grid.CellBuildCount(), builds);
    // The cells were placed (the hit tests read their rectangles); a text file's shows no icon.
    const std::shared_ptr<TavraFileView> text = grid.ItemViews(1);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(folder->GetContentsAtNum(1)->GetFolderItem().NativePath().endsWith(QStringLiteral(".txt")));
    const QRect cell(text->Left, text->Top, text->Width, text->Height);
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_NE(FirstPixelDifference(full.copy(cell), grid.Backdrop().copy(cell)), "") << "the full cell has its icon";
    // Around the cells (and the plotted frame just outside each) the plotted backdrop has the full
    // redraw's background, though it kept no background image of its own.
    QRegion cells;
    for (int32_t n = 1; n <= columns * rows; ++n)
        if (const std::shared_ptr<TavraFileView> view = grid.ItemViews(n))
            cells += QRect(view->Left, view->Top, view->Width, view->Height).adjusted(-2, -2, 2, 2);
    const QImage plotted = grid.Backdrop();
    ASSERT_EQ(plotted.size(), full.size());
    int backgroundPixels = 0;
    int differing = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            if (cells.contains(QPoint(x, y))) continue;
            ++backgroundPixels;
            if (plotted.pixel(x, y) != full.pixel(x, y)) ++differing;
        }
    EXPECT_GT(backgroundPixels, 0);
    EXPECT_EQ(differing, 0);

    grid.SetPlotCells(false);
    grid.Redraw();
    EXPECT_TRUE(grid.LastRedrawWasFull());
    EXPECT_GT(grid.CellConversionCount(), 0);
    EXPECT_EQ(grid.CellsDrawnCount(), columns * rows);
    EXPECT_EQ(FirstPixelDifference(full, grid.Backdrop()), "");
    ExpectEqualToAFullRedraw();
}
