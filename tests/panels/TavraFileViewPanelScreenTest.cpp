// The thumbnail grid with the standard theme on 40 generated pictures: each cell shows its own
// picture, selected cells carry the selection colour, and a rubber band lies over them; the
// backdrop is saved as build/screens/thumbnail-grid.png.
#include "panels/TavraFileViewPanel.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "FileViewPanelReferenceGrid.h"
#include "ThemedCellDrawers.h"
#include "model/CellStyleGraphics.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "style/TavraStyleGraphics.h"
#include "style/ThemeSandbox.h"
#include "support/Sandbox.h"

namespace {

int32_t CountColour(const QImage& image, const QRect& area, QRgb colour) {
    int32_t n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    return n;
}

TEST(TavraFileViewPanelScreen, FortyPicturesWithASelectionAndARubberBand) {
    StandardTheme theme;
    // The application's themed cell drawers, as it installs them at start.
    const ScopedThemedCells cells;
    Sandbox box;
    std::vector<QRgb> colours;
    for (int i = 1; i <= 40; ++i) {
        QImage picture(i % 3 == 0 ? 120 : 160, i % 3 == 0 ? 160 : 110, QImage::Format_RGB32);
        const QColor colour = QColor::fromHsv((i * 37) % 360, 160, 200);
        picture.fill(colour);
        colours.push_back(colour.rgb());
        ASSERT_TRUE(picture.save(box.Path(QStringLiteral("pics/photo%1.png").arg(i, 2, 10, QLatin1Char('0')))) ||
                    (box.MakeFolder(QStringLiteral("pics")),
                     picture.save(box.Path(QStringLiteral("pics/photo%1.png").arg(i, 2, 10, QLatin1Char('0'))))));
    }
    const TavraFolderPtr folder = TavraFolder::New(box.Item(QStringLiteral("pics")));
    BandedFileViewPanel grid;
    // Six rows of seven: every one of the 40 pictures is on the page.
    TavraFileView measure;
    measure.ImgSize = 80;
    grid.resize(700, 2 * FileViewGridGeometry::kMargin + 6 * measure.MinHeight());
    grid.SetFolder(folder);
    ASSERT_EQ(grid.Count(), 40);
    // What the thumbnail tasks would have loaded by now.
    for (int32_t n = 1; n <= 40; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        ASSERT_NE(item->Preview(false), nullptr) << n;
    }
    for (const int32_t n : {2, 3, 9}) folder->GetContentsAtNum(n)->SetSelect(true);
    grid.StartBand(380, 150, 560, 330);
    grid.Redraw();
    const QImage& shot = grid.Backdrop();
    ASSERT_FALSE(shot.isNull());

    const Coodinates::sRange range = grid.ViewRange();
    ASSERT_GE(range.Start + range.Length - 1, 40);
    const int32_t last = 40;
    const QRgb select = QColor(0x2A, 0x6F, 0xD6).rgb();
    for (int32_t n = 1; n <= last; ++n) {
        const std::shared_ptr<TavraFileView> view = grid.ItemViews(n);
        const QRect cell(view->Left, view->Top, view->Width, view->Height);
        // Cells under the band are darkened: only the others are checked for their colours.
        if (cell.intersects(QRect(380, 150, 180, 180))) continue;
        EXPECT_GT(CountColour(shot, cell, colours[n - 1]), 400) << n;
        EXPECT_EQ(CountColour(shot, cell, select) > 0, n == 2 || n == 3 || n == 9) << n;
    }

    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(shot.save(screens + QStringLiteral("/thumbnail-grid.png")));
}

}  // namespace
