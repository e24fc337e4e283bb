// A refresh of a folder window not shown yet leaves the grid's drawing to the window's show: a
// restored window draws its grid once, at its size then, and takes its page thumbnail from it.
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
    // Shown by the refresh: drawn once, at the grid's size, with the page's thumbnail from it.
    ASSERT_TRUE(window->isVisible());
    ASSERT_FALSE(grid->Backdrop().isNull());
    EXPECT_EQ(grid->Backdrop().size(), grid->size());
    EXPECT_TRUE(grid->LastRedrawWasFull());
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

}  // namespace
