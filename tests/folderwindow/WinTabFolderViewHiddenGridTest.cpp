// A refresh of a folder window not shown yet leaves the grid's drawing to the window's show: a
// restored window draws its grid once, at its size then, and takes its page thumbnail from it
// after its first frame. That frame plots the grid's cells onto the window; they are made, with
// the grid's backdrop, right after it.
#include <QCoreApplication>

#include "panels/TavraFileViewPanel.h"
#include "WinTabFolderViewFixture.h"

namespace {

using WinTabFolderViewHiddenGrid = WinTabFolderViewFixture;

TEST_F(WinTabFolderViewHiddenGrid, TheGridDrawsWhenTheWindowShowsNotBefore) {
    HideBars();
    Page()->Folder = MakePictureFolder(QStringLiteral("pictures"), 6);
    ASSERT_FALSE(window->isVisible());
    TavraFileViewPanel* grid = window->MPanelM();
    ASSERT_NE(grid, nullptr);

    // What the grid held when the refresh (made before the show) ended.
    struct AtRefresh {
        bool visible = true;
        bool drawn = true;
    };
    std::vector<AtRefresh> refreshes;
    QObject::connect(window, &WinTabFolderView::Refreshed, window,
                     [&refreshes, grid, w = window] { refreshes.push_back({w->isVisible(), !grid->Backdrop().isNull()}); });
    Refresh();

    ASSERT_FALSE(refreshes.empty());
    EXPECT_FALSE(refreshes.front().visible);
    EXPECT_FALSE(refreshes.front().drawn) << "a hidden window's grid is not drawn";
    // Shown by the refresh: drawn once for the first frame, which is plotted onto the window...
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(grid->LastRedrawWasFull());
    EXPECT_GT(grid->CellsDrawnCount(), 0);
    // ...and in full right after that frame, at the grid's size, with the page's thumbnail from it.
    bool ranAfter = false;
    window->AfterFirstFrame([&ranAfter] { ranAfter = true; });
    for (int turn = 0; turn < 200 && !ranAfter; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window->FirstFramePainted());
    ASSERT_FALSE(grid->Backdrop().isNull());
    EXPECT_EQ(grid->Backdrop().size(), grid->size());
    EXPECT_TRUE(Page()->GetThumbnail());

    // Once shown, a refresh that changes the grid draws it at once.
    refreshes.clear();
    Page()->Folder = MakePictureFolder(QStringLiteral("more"), 3, QColor(20, 160, 40));
    Refresh();
    ASSERT_FALSE(refreshes.empty());
    EXPECT_TRUE(refreshes.back().visible);
    EXPECT_TRUE(refreshes.back().drawn);
    EXPECT_EQ(grid->CrFolder(), Page()->Folder);
}

// What the first frame does not show waits for it: the cells' pictures and file type icons, and
// the page's thumbnail, are made in the turn of the event loop after the frame was painted. Work
// asked for after that frame is queued at once.
TEST_F(WinTabFolderViewHiddenGrid, TheCellsAndThePageThumbnailComeAfterTheFirstFrame) {
    HideBars();
    sandbox.MakeFile(QStringLiteral("pictures/notes.txt"), "words");
    Page()->Folder = MakePictureFolder(QStringLiteral("pictures"), 3);
    Refresh();
    TavraFileViewPanel* grid = window->MPanelM();
    ASSERT_TRUE(window->isVisible());
    ASSERT_FALSE(window->FirstFramePainted());
    EXPECT_TRUE(grid->LastRedrawWasFull());
    EXPECT_GT(grid->CellsDrawnCount(), 0);
    EXPECT_EQ(grid->CellConversionCount(), 0) << "plotted: no cell picture made";
    const PicturePtr blank = Page()->GetThumbnail();
    int ranAfter = 0;
    window->AfterFirstFrame([&ranAfter] { ++ranAfter; });

    for (int turn = 0; turn < 200 && ranAfter == 0; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window->FirstFramePainted());
    EXPECT_EQ(ranAfter, 1);
    EXPECT_GT(grid->CellConversionCount(), 0);
    EXPECT_NE(Page()->GetThumbnail(), blank) << "the page's thumbnail was taken";

    window->AfterFirstFrame([&ranAfter] { ++ranAfter; });
    EXPECT_EQ(ranAfter, 1) << "queued, not run at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(ranAfter, 2);
}

}  // namespace
