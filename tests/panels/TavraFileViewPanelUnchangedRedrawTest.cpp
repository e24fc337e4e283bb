// A redraw that finds nothing moved since the last one asks for no cell at all; anything that
// changes what a cell shows (selection, a cell marked changed from any thread, a scroll, items
// moving under the cells) still reaches the backdrop, which then equals a full redraw.
#include "panels/TavraFileViewPanel.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "model/TavraFile.h"
#include "FileViewPanelReferenceGrid.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "support/ImageCompare.h"
#include "support/Sandbox.h"

namespace {

class TavraFileViewPanelUnchangedRedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= kUnchangedItems; ++i)
            box.MakeFile(QStringLiteral("docs/n%1.txt").arg(i, 2, 10, QLatin1Char('0')), "text");
        folder = TavraFolder::New(box.Item(QStringLiteral("docs")));
        for (TavraFileViewPanel* g : {&grid, &reference}) {
            g->resize(500, 400);
            g->SetFolder(folder);
        }
        ASSERT_EQ(grid.Count(), kUnchangedItems);
        columns = grid.GetXCount();
        ASSERT_GE(grid.GetYCount(), 3);
        grid.Redraw();
        ASSERT_TRUE(grid.LastRedrawWasFull());
    }

    TavraFilePtr Item(int32_t n) { return folder->GetContentsAtNum(n); }

    void ExpectEqualToAFullRedraw() { ::ExpectEqualToAFullRedraw(reference, grid); }

    static constexpr int32_t kUnchangedItems = 70;
    Sandbox box;
    TavraFolderPtr folder;
    TavraFileViewPanel grid;
    TavraFileViewPanel reference;
    int32_t columns = 0;
};

TEST_F(TavraFileViewPanelUnchangedRedrawTest, RedrawsThatChangeNothingLookNothingUp) {
    const QImage before = grid.Backdrop().copy();
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        grid.Redraw();
        EXPECT_FALSE(grid.LastRedrawWasFull());
        EXPECT_EQ(grid.CellsLookedUpCount(), 0);
        EXPECT_EQ(grid.CellsDrawnCount(), 0);
    }
    EXPECT_EQ(FirstPixelDifference(before, grid.Backdrop()), "");
    // A cell marked outside the shown range still costs one look-up pass, then none again.
    Item(kUnchangedItems)->FileView()->Update();
    grid.Redraw();
    EXPECT_GT(grid.CellsLookedUpCount(), 0);
    EXPECT_EQ(grid.CellsDrawnCount(), 0);
    grid.Redraw();
    EXPECT_EQ(grid.CellsLookedUpCount(), 0);
}

TEST_F(TavraFileViewPanelUnchangedRedrawTest, ChangesAfterAnUnchangedRedrawStillReachTheBackdrop) {
    struct Step {
        const char* name;
        std::function<void()> change;
        int32_t cellsDrawn;  // -1: some (a scroll draws in full where the backdrop's rows cannot move)
    };
    const int32_t c = columns;
    const std::vector<Step> steps = {
        {"a cell selected", [this] { Item(2)->SetSelect(true); }, 1},
        {"a cell unselected", [this] { Item(2)->SetSelect(false); }, 1},
        {"a cell marked changed", [this] { Item(3)->FileView()->Update(); }, 1},
        {"a cell marked by a worker thread",
         [this] {
             const std::shared_ptr<TavraFileView> view = Item(4)->FileView();
             std::thread worker([view] { view->HasChanged.store(true); });
             worker.join();
         },
         1},
        {"a cell's picture let go", [this] { Item(5)->FileView()->ReleaseImg(); }, 1},
        {"scrolled down a row", [this, c] { grid.SetFirstNum(grid.FirstNum() + c); }, -1},
        {"scrolled up a row", [this, c] { grid.SetFirstNum(grid.FirstNum() - c); }, -1},
        {"an item shown removed: the rest move up", [this] { folder->RemoveItem(3); }, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        grid.Redraw();  // nothing moved: the short cut is taken right before the change
        ASSERT_EQ(grid.CellsLookedUpCount(), 0);
        step.change();
        grid.Redraw();
        if (step.cellsDrawn >= 0) {
            EXPECT_FALSE(grid.LastRedrawWasFull());
            EXPECT_EQ(grid.CellsDrawnCount(), step.cellsDrawn);
        } else {
            EXPECT_GT(grid.CellsDrawnCount(), 0);
        }
        ExpectEqualToAFullRedraw();
    }
}

TEST_F(TavraFileViewPanelUnchangedRedrawTest, AnUnchangedRedrawPutsBackItsRectanglesForTheHitTests) {
    // The other grid on the same folder shares the cell views and lays them out in fewer columns.
    const int32_t shown = grid.ViewRange().Length;
    std::vector<QRect> own;
    for (int32_t n = 1; n <= shown; ++n) {
        const std::shared_ptr<TavraFileView> view = Item(n)->FileView();
        own.emplace_back(view->Left, view->Top, view->Width, view->Height);
    }
    reference.resize(260, 400);
    reference.Redraw();
    ASSERT_NE(QRect(Item(2)->FileView()->Left, Item(2)->FileView()->Top, 1, 1).topLeft(), own[1].topLeft());
    grid.Redraw();
    EXPECT_EQ(grid.CellsDrawnCount(), 0);
    for (int32_t n = 1; n <= shown; ++n) {
        SCOPED_TRACE(n);
        const std::shared_ptr<TavraFileView> view = Item(n)->FileView();
        EXPECT_EQ(QRect(view->Left, view->Top, view->Width, view->Height), own[size_t(n - 1)]);
    }
}

}  // namespace
