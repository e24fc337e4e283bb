// The placeholder draws the cell's loaded preview from a copy the panel scaled itself to the size
// the cell draws it at: what shows is what the cell draws from the preview (within the two
// scalers' rounding), and a kept copy is drawn again while its preview and size stay.
#include "panels/TavraSingleViewPanel.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "SingleViewPanelFixture.h"
#include "framework/Graphics.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "support/ImageCompare.h"

namespace {

// Smooth in both directions with a few soft bands, so that both scalers agree closely while a
// shifted, mirrored or wrongly sized picture still differs by far more than the tolerance.
QImage previewTestPhoto(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), ((x / 8 + y / 8) % 2) ? 200 : 180));
    return image;
}


class TavraSingleViewPanelPreviewTest : public TavraSingleViewPanelTest {
protected:
    // "pics" with the photos of the given sizes, g1.png ... in that order, and the extra entries.
    void OpenPhotos(const std::vector<QSize>& sizes, const QStringList& extra = {}) {
        box.MakeFolder(QStringLiteral("pics"));
        for (size_t i = 0; i < sizes.size(); ++i)
            ASSERT_TRUE(previewTestPhoto(sizes[i].width(), sizes[i].height())
                            .save(box.Path(QStringLiteral("pics/g%1.png").arg(i + 1)), "PNG"));
        Open(0, extra);
        ASSERT_EQ(viewer->Folder()->Count(), int32_t(sizes.size()) + extra.size());
        // The loads wait at the gate: the placeholders stay on show.
        panel.gated = true;
    }
    // Loads the item's preview as a grid cell of that image size would have it.
    PicturePtr LoadPreview(int32_t number, int32_t cellSize) {
        const TavraFilePtr item = viewer->Folder()->GetContentsAtNum(number);
        item->FileView()->ImgSize = cellSize;
        item->Preview(true);
        return item->IsPreviewLoaded() ? item->LoadedPreview() : nullptr;
    }
    // The placeholder as the cell draws it straight from the item's preview, scaling as it goes.
    QImage CellDrawnPlaceholder(int32_t number) {
        const TavraFilePtr item = viewer->Folder()->GetContentsAtNum(number);
        const PicturePtr holder = Picture::New(int32_t(panel.width() * 0.7), int32_t(panel.height() * 0.7));
        const std::shared_ptr<TavraFileView> cell = item->FileView();
        cell->ImgSize = int32_t(std::min(panel.width() * 0.5, panel.height() * 0.5));
        cell->PlotImgView(holder->Graphics(), *item, 0, 0, holder->Width(), holder->Height(), false, 72);
        cell->ReleaseImg();
        return holder->Image().copy();
    }
};

TEST_F(TavraSingleViewPanelPreviewTest, ThePlaceholderShowsThePreviewAsTheCellDrawsIt) {
    // The panel's cells are 160 pixels (480 x 320): previews made for smaller and larger cells,
    // of wide and tall pictures.
    struct Case {
        const char* name;
        QSize photo;
        int32_t previewCell;
    };
    const std::vector<Case> cases = {
        {"wide, enlarged", QSize(600, 400), 64},
        {"tall, enlarged", QSize(300, 500), 100},
        {"wide, reduced", QSize(900, 500), 400},
        // A preview whose last column is only partly covered by the picture comes out lighter
        // there; the two scalers weigh such an edge column differently, so these sizes divide
        // evenly.
        {"tall, reduced", QSize(420, 700), 300},
    };
    std::vector<QSize> sizes;
    for (const Case& c : cases) sizes.push_back(c.photo);
    OpenPhotos(sizes);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int32_t number = int32_t(i) + 1;
        const PicturePtr preview = LoadPreview(number, cases[i].previewCell);
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(std::max(preview->Width(), preview->Height()), 160);
        const int64_t scaledBefore = panel.PreviewsScaled();
        ShowItem(number, {});
        ASSERT_NE(panel.Image(), nullptr);
        ASSERT_EQ(panel.Image(), panel.PlaceholderPicture());
        EXPECT_EQ(panel.PreviewsScaled(), scaledBefore + 1);
        EXPECT_LE(LargestChannelDifference(panel.Image()->Image(), CellDrawnPlaceholder(number)), 6);
    }
}

TEST_F(TavraSingleViewPanelPreviewTest, WithoutAPreviewThePlaceholderIsTheCellsOwnDrawing) {
    // No preview loaded: the icon square, drawn a band at a time, for a picture, a text file and
    // a folder, plain and selected.
    OpenPhotos({QSize(300, 200)}, {QStringLiteral("notes.txt"), QStringLiteral("sub/")});
    for (const QString& name : {QStringLiteral("g1.png"), QStringLiteral("notes.txt"), QStringLiteral("sub")}) {
        const int32_t number = NumberOf(name);
        ASSERT_GT(number, 0) << name.toStdString();
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(name.toStdString() + (selected ? " selected" : ""));
            ShowItem(number, selected ? std::vector<int32_t>{number} : std::vector<int32_t>{});
            ASSERT_NE(panel.Image(), nullptr);
            ASSERT_EQ(panel.Image(), panel.PlaceholderPicture());
            EXPECT_EQ(FirstPixelDifference(CellDrawnPlaceholder(number), panel.Image()->Image()), "");
            // Stepped away and back, so that the next pass draws it again.
            ShowItem(number == 1 ? 2 : 1, {});
        }
    }
    EXPECT_EQ(panel.PreviewsScaled(), 0);
}

TEST_F(TavraSingleViewPanelPreviewTest, AKeptCopyServesWhileThePreviewAndTheSizeStay) {
    OpenPhotos({QSize(600, 400), QSize(500, 400), QSize(400, 300)});
    for (int32_t n = 1; n <= 3; ++n) ASSERT_NE(LoadPreview(n, 64), nullptr);
    struct Step {
        const char* name;
        std::function<void()> before;
        int32_t item;
        int64_t scaled;  // previews scaled so far
    };
    const std::vector<Step> steps = {
        {"first", nullptr, 1, 1},
        {"second", nullptr, 2, 2},
        {"back to the first", nullptr, 1, 2},
        {"the second again", nullptr, 2, 2},
        {"the first's preview made again", [this] { viewer->Folder()->GetContentsAtNum(1)->ReleasePreview(); LoadPreview(1, 64); }, 1, 3},
        {"the second in a resized panel", [this] { panel.resize(400, 300); }, 2, 4},
        {"an item without a preview", [this] { viewer->Folder()->GetContentsAtNum(3)->ReleasePreview(); }, 3, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.before) step.before();
        ShowItem(step.item, {});
        EXPECT_EQ(panel.PreviewsScaled(), step.scaled);
        ASSERT_NE(panel.Image(), nullptr);
        EXPECT_LE(LargestChannelDifference(panel.Image()->Image(), CellDrawnPlaceholder(step.item)), 6);
    }
}

}  // namespace
