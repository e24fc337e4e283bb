// What the window shows of a scrolled grid: a scroll by whole rows moves the pixels already on
// screen and paints only the rows that came in, and after every step the window's pixels equal
// the backdrop, which equals a full redraw of the same state; the hit tests find the cells where
// they now stand. Selections, previews that land and paints still pending when the rows move are
// part of the table.
#include "panels/TavraFileViewPanel.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FileViewPanelReferenceGrid.h"
#include "ThemedCellDrawers.h"
#include "model/CellStyleGraphics.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "style/TavraStyleGraphics.h"
#include "style/ThemeSandbox.h"
#include "support/ImageCompare.h"
#include "support/Sandbox.h"

namespace {

class HitTestedFileViewPanel : public BandedFileViewPanel {
public:
    using TavraFileViewPanel::GetFileNumAtPoint;
};

// Adds up the area of the paint events a widget receives.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += qint64(r.width()) * r.height();
        return false;
    }
};

class TavraFileViewPanelScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeFolder(QStringLiteral("pics"));
        // Text files and pictures mixed, every cell different, so a row painted at the wrong
        // place shows; every fourth picture's preview is left to land during the steps.
        for (int i = 1; i <= kItems; ++i) {
            const QString name = QStringLiteral("pics/f%1").arg(i, 3, 10, QLatin1Char('0'));
            if (i % 2 == 0) {
                QImage image(30 + i % 17, 24 + i % 13, QImage::Format_RGB32);
                image.fill(QColor((i * 29) % 256, 255 - (i * 7) % 256, (i * 53) % 256));
                ASSERT_TRUE(image.save(box.Path(name + QStringLiteral(".png")), "PNG"));
            } else {
                box.MakeFile(name + QStringLiteral(".txt"), "text");
            }
        }
        folder = TavraFolder::New(box.Item(QStringLiteral("pics")));
        window.resize(540, 440);
        grid = new HitTestedFileViewPanel;
        grid->setParent(&window);
        grid->setGeometry(12, 20, 500, 400);
        reference.resize(500, 400);
        // Small cells: rows enough for steps of several rows within a page.
        grid->ChangeSize(48);
        reference.ChangeSize(48);
        grid->SetFolder(folder);
        reference.SetFolder(folder);
        ASSERT_EQ(grid->Count(), kItems);
        for (int32_t n = 1; n <= kItems; ++n) {
            const TavraFilePtr item = folder->GetContentsAtNum(n);
            item->FileView()->ImgSize = grid->GetImgSize();
            if (n % 2 == 0 && n % 8 != 0) item->Preview(true);
        }
        columns = grid->GetXCount();
        rows = grid->GetYCount();
        ASSERT_GE(rows, 4);
        ASSERT_GE(kItems, columns * rows * 3) << "the folder is too short for a page and a jump";
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        grid->SetFirstNum(1 + 2 * columns);
        grid->Redraw();
        QApplication::processEvents();
    }

    // The grid's part of the window as the screen has it.
    QImage Shown() {
        const QPoint at = grid->mapTo(&window, QPoint(0, 0));
        return window.screen()->grabWindow(window.winId(), at.x(), at.y(), grid->width(), grid->height()).toImage();
    }

    // The window's pixels, the backdrop against a full redraw, and the hit tests of the corner
    // cells and one in the middle.
    void ExpectShownAsAFullRedraw() {
        // The hit tests first: the reference grid shares the cell views and writes their rectangles.
        const FileViewGridGeometry layout = Layout();
        const int32_t last = std::min(layout.Last, kItems);
        for (const int32_t n : {layout.First, layout.First + columns - 1, layout.First + (last - layout.First) / 2, last}) {
            const QPoint centre = layout.CellRect(n).center();
            EXPECT_EQ(grid->GetFileNumAtPoint(centre.x(), centre.y()), n) << "cell of item " << n;
        }
        EXPECT_EQ(FirstPixelDifference(grid->Backdrop(), Shown()), "") << "the window against the backdrop";
        ExpectEqualToAFullRedraw(reference, *grid);
    }

    FileViewGridGeometry Layout() {
        TavraFileView measure;
        measure.ImgSize = grid->GetImgSize();
        return FileViewGridGeometry::For(grid->width(), grid->height(), measure.MinWidth(), measure.MinHeight(),
                                         grid->FirstNum(), kItems);
    }

    TavraFilePtr Item(int32_t n) { return folder->GetContentsAtNum(n); }

    static constexpr int32_t kItems = 400;
    StandardTheme theme;
    const ScopedThemedCells cells;
    Sandbox box;
    TavraFolderPtr folder;
    QWidget window;
    HitTestedFileViewPanel* grid = nullptr;  // owned by the window
    BandedFileViewPanel reference;
    int32_t columns = 0;
    int32_t rows = 0;
};

TEST_F(TavraFileViewPanelScrollTest, ScrolledWindowShowsWhatAFullRedrawDraws) {
    struct Step {
        const char* name;
        int32_t rowsDown;                 // whole rows; kJump: to the folder's end and back
        std::function<void()> change;    // before the scroll's redraw; may be empty
        bool paintBetween;               // the window paints before the scroll's redraw
        bool onlyNewRowsPainted;         // the step paints far less than the grid
    };
    constexpr int32_t kJump = 1000;
    const int32_t r = rows;
    const std::vector<Step> steps = {
        {"down a row", 1, nullptr, true, true},
        {"up a row", -1, nullptr, true, true},
        {"down three rows", 3, nullptr, true, false},
        {"up two rows", -2, nullptr, true, false},
        {"a page down", r, nullptr, true, false},
        {"a page up", -r, nullptr, true, false},
        {"a jump", kJump, nullptr, true, false},
        {"down a row after the jump", 1, nullptr, true, true},
        {"up a row while a shown cell was selected",
         -1, [this] { Item(grid->FirstNum() + columns + 2)->SetSelect(true); }, true, false},
        {"down a row while a preview landed in view",
         1,
         [this] {
             for (int32_t n = grid->FirstNum() + columns; n < grid->FirstNum() + 3 * columns; ++n)
                 if (n % 8 == 0) Item(n)->Preview(true);
         },
         true, false},
        {"down a row, the selection's paint still pending",
         1,
         [this] {
             Item(grid->FirstNum() + 2 * columns + 1)->SetSelect(true);
             grid->Redraw();
         },
         false, false},
        {"up a row, a landed preview's paint still pending",
         -1,
         [this] {
             int32_t landed = 0;
             for (int32_t n = grid->FirstNum() + columns; n < grid->FirstNum() + 3 * columns; ++n)
                 if (n % 8 == 0 && !Item(n)->IsPreviewLoaded()) landed += Item(n)->Preview(true) != nullptr;
             ASSERT_GT(landed, 0);
             grid->Redraw();
         },
         false, false},
        {"up a row twice without a paint between", -1, [this] {
             grid->SetFirstNum(grid->FirstNum() - columns);
             grid->Redraw();
         },
         false, false},
        {"down a row, nothing else", 1, nullptr, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.paintBetween) QApplication::processEvents();
        if (step.change) step.change();
        const int32_t first = step.rowsDown == kJump ? kItems - columns * rows + 1 : grid->FirstNum() + step.rowsDown * columns;
        ASSERT_GE(first, 1);
        PaintedArea painted(grid);
        grid->SetFirstNum(first);
        grid->Redraw();
        QApplication::processEvents();
        if (step.onlyNewRowsPainted) {
            EXPECT_FALSE(grid->LastRedrawWasFull());
            EXPECT_GT(painted.pixels, 0);
            EXPECT_LT(painted.pixels, qint64(grid->width()) * grid->height() / 3);
        }
        ExpectShownAsAFullRedraw();
        if (step.rowsDown == kJump) {
            // And back from the end to where the steps went on.
            grid->SetFirstNum(1 + 2 * columns);
            grid->Redraw();
            QApplication::processEvents();
            ExpectShownAsAFullRedraw();
        }
    }
}

// A scroll in a hidden window moves no pixels on screen; shown again, the window paints the
// backdrop as it stands.
TEST_F(TavraFileViewPanelScrollTest, RowsScrolledWhileHiddenShowAfterwards) {
    window.hide();
    for (const int32_t down : {1, 1, -1, 2}) {
        grid->SetFirstNum(grid->FirstNum() + down * columns);
        grid->Redraw();
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    ExpectShownAsAFullRedraw();
}

}  // namespace
