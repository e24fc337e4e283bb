/*
 * Checks the picture a TavraFileView cell builds of itself: when it is built anew, which pixels
 * are opaque, which colours are drawn and what a failed build leaves behind. The tests set ImgSize
 * on a ProbeCell and ask BuildImgView for a picture from a FileCellContent and a size. The cell
 * holds on to the last picture, so the order of the calls within a test matters. Styles and the
 * picture factory are replaced through scoped objects, which have to stay alive for as long as the
 * cell builds.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <stdexcept>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/TavraFileView.h"
#include "support/SyslogLines.h"
#include "FileCellTestSupport.h"

namespace {

// A picture of one colour.
PicturePtr Plain(int w, int h, Color c) {
    PicturePtr p = Picture::New(w, h);
    p->Graphics().SetForeColor(c);
    p->Graphics().FillRect(0, 0, w, h);
    return p;
}

// Reads byte x of row y, which is the level of that pixel as long as the mask image holds one byte
// per pixel. In the mask 0 is opaque and 255 transparent. The point must lie inside the picture,
// since nothing checks it here.
int MaskLevel(const PicturePtr& picture, int x, int y) { return picture->Mask(false)->Image().constScanLine(y)[x]; }

// The default image is made anew on each call, so two contents made with the same arguments still
// carry different picture objects.
FileCellContent Content(bool selected, PicturePtr image = Plain(64, 48, RGB(30, 120, 200))) {
    FileCellContent c;
    c.Selected = selected;
    c.Name = QStringLiteral("写真 0001.jpg");
    c.Image = std::move(image);
    return c;
}

TEST(TavraFileViewPicture, CachedUntilSelectionSizeOrChangeDiffers) {
    ProbeCell cell;
    cell.ImgSize = 80;
    PicturePtr first = cell.BuildImgView(Content(false), 100, 110);
    ASSERT_TRUE(first);
    EXPECT_FALSE(cell.HasChanged);
    // This content carries another image object than the first one, yet the held picture comes
    // back. A new image alone does not cause a build, so a caller who swaps it has to call
    // Update().
    EXPECT_EQ(cell.BuildImgView(Content(false), 100, 110), first);

    PicturePtr selected = cell.BuildImgView(Content(true), 100, 110);
    EXPECT_NE(selected, first);
    EXPECT_EQ(cell.BuildImgView(Content(true), 100, 110), selected);

    PicturePtr wider = cell.BuildImgView(Content(true), 120, 110);
    EXPECT_NE(wider, selected);
    EXPECT_EQ(cell.Width, 120);
    EXPECT_EQ(cell.Height, 110);

    // Selection and size stay as they were, so only the mark set by Update() can cause this build,
    // and the build clears the mark again.
    cell.Update();
    PicturePtr rebuilt = cell.BuildImgView(Content(true), 120, 110);
    EXPECT_NE(rebuilt, wider);
    EXPECT_FALSE(cell.HasChanged);

    // A size without area gives null and also drops the picture held until then, so no stale one
    // stays behind.
    EXPECT_EQ(cell.BuildImgView(Content(true), 0, 110), nullptr);
    EXPECT_FALSE(cell.HasBG());
    EXPECT_EQ(cell.BuildImgView(Content(true), 120, -1), nullptr);
}

TEST(TavraFileViewPicture, MaskCoversTheFramedSquareAndTheNamePlate) {
    ProbeCell cell;
    cell.ImgSize = 80;
    PicturePtr p = cell.BuildImgView(Content(false), 100, 110);
    ASSERT_TRUE(p && p->HasMask());
    // Name below: the frame's left column is x 10, its right column x 91 (iw + 2 wide).
    EXPECT_EQ(MaskLevel(p, 0, 0), 255) << "corner transparent";
    EXPECT_EQ(MaskLevel(p, 10, 40), 0) << "frame opaque";
    EXPECT_EQ(MaskLevel(p, 50, 40), 0) << "image opaque";
    EXPECT_EQ(MaskLevel(p, 91, 40), 0) << "frame's right column";
    // A frame of 82 columns that starts at 10 ends at 91, so 93 lies outside it and is transparent
    // again.
    EXPECT_EQ(MaskLevel(p, 93, 40), 255);
    EXPECT_EQ(MaskLevel(p, 50, 105), 0) << "middle of the name plate";
    EXPECT_EQ(MaskLevel(p, 1, 105), 255) << "left of the plate";
    // The hit test reads the same mask.
    EXPECT_TRUE(cell.IsPointSelectable(50, 40));
    EXPECT_FALSE(cell.IsPointSelectable(0, 0));
}

TEST(TavraFileViewPicture, FrameColourFollowsSelectionAndLabelTagIsDrawn) {
    ScopedCellStyles styles;
    auto style = styles.SetTextSize(kPanel, 12);
    style->Colors.insert(QStringLiteral("selectColor"), RGB(200, 0, 0));
    ProbeCell cell;
    cell.ImgSize = 80;
    const int frameX = 10;  // name below: half of (100 - 80)

    FileCellContent plain = Content(false);
    PicturePtr notSelected = cell.BuildImgView(plain, 100, 110);
    EXPECT_EQ(notSelected->Graphics().Pixel(frameX, 50), RGB(0x80, 0x80, 0x80));
    PicturePtr selected = cell.BuildImgView(Content(true), 100, 110);
    EXPECT_EQ(selected->Graphics().Pixel(frameX, 50), RGB(200, 0, 0));

    // An 80 x 80 image fills the whole square, so the pixels next to the tag are known to be blue
    // and its edges can be told exactly.
    FileCellContent labelled = Content(false, Plain(80, 80, RGB(0, 0, 255)));
    labelled.HasLabel = true;
    labelled.LabelColor = RGB(255, 140, 0);
    cell.Update();
    PicturePtr tagged = cell.BuildImgView(labelled, 100, 110);
    // Find the frame's top row on the frame column, then the tag sits one pixel inside it.
    int top = 0;
    while (top < 110 && tagged->Graphics().Pixel(frameX, top) != RGB(0x80, 0x80, 0x80)) ++top;
    // The search stops at 110 when no frame pixel is found. The pixel reads below need a real row,
    // so the test ends here in that case.
    ASSERT_LT(top, 110);
    // The tag starts at column 11 and is 32 wide, so 42 is its last column and 43 shows the image.
    // Its rows run from top + 1 to top + 12 in the same way.
    EXPECT_EQ(tagged->Graphics().Pixel(frameX + 1, top + 1), RGB(255, 140, 0));
    EXPECT_EQ(tagged->Graphics().Pixel(frameX + 32, top + 12), RGB(255, 140, 0));
    EXPECT_EQ(tagged->Graphics().Pixel(frameX + 33, top + 12), RGB(0, 0, 255)) << "tag is 32 wide";
    EXPECT_EQ(tagged->Graphics().Pixel(frameX + 1, top + 13), RGB(0, 0, 255)) << "tag is 12 high";
}

// A cell too narrow for a name still gives a picture. Only the plate is left out, so the bottom 20
// rows stay transparent over the full width.
TEST(TavraFileViewPicture, NarrowCellDrawsNoNamePlate) {
    ProbeCell cell;
    cell.ImgSize = 80;
    PicturePtr p = cell.BuildImgView(Content(true), 16, 110);  // name width <= 0
    ASSERT_TRUE(p);
    for (int y = 90; y < 110; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(MaskLevel(p, x, y), 255) << x << "," << y;
}

TEST(TavraFileViewPicture, FailureWhileBuildingIsLoggedAndGivesNothing) {
    SyslogLines log;
    ScopedModelPictures throwing([](int32_t, int32_t, int32_t) -> PicturePtr { throw std::runtime_error("no"); });
    ProbeCell cell;
    cell.ImgSize = 80;
    // A new cell starts with HasChanged false. Marking it first is what lets the check below show
    // that a failed build leaves the mark standing.
    cell.Update();
    EXPECT_EQ(cell.BuildImgView(Content(false), 100, 110), nullptr);
    EXPECT_TRUE(cell.HasChanged) << "the next request builds again";
    EXPECT_FALSE(cell.HasBG());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("[err] sender=TvFView,msg=Err@ImgView")).size(), 1);
}

// Renders a row of cells over a grey backdrop, the way the thumbnail grid shows them.
TEST(TavraFileViewPicture, RendersCellsForALook) {
    ScopedCellStyles styles;
    styles.SetTextSize(kPanel, 12);
    styles.SetTextSize(kPickup, 12);
    struct Sample {
        const char* name;
        int32_t imgSize, width, height;
        bool selected, pickup, label;
        PicturePtr image;
    };
    std::vector<Sample> samples = {
        {"夕焼けの海.jpg", 96, 120, 130, false, false, false, Plain(640, 480, RGB(240, 120, 40))},
        {"縦長の写真.png", 96, 120, 130, true, false, true, Plain(300, 600, RGB(40, 160, 90))},
        {"ピックアップ.pickup", 96, 120, 130, false, true, false, Plain(256, 256, RGB(90, 90, 200))},
        {"とても長い名前のファイルです.tiff", 96, 120, 130, false, false, true, Plain(500, 500, RGB(180, 60, 160))},
        {"小さいアイコン.gif", 32, 200, 44, true, false, false, Plain(32, 32, RGB(200, 200, 40))},
    };
    QImage sheet(660, 140, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 205, 210));
    QPainter painter(&sheet);
    int x = 4;
    for (const Sample& s : samples) {
        // Each sample gets its own cell, so no picture or layout carries over from the sample
        // before.
        ProbeCell cell;
        cell.ImgSize = s.imgSize;
        cell.ShouldDrawAsPickup = s.pickup;
        FileCellContent c;
        c.Selected = s.selected;
        c.Name = QString::fromUtf8(s.name);
        c.Image = s.image;
        c.HasLabel = s.label;
        c.LabelColor = RGB(230, 40, 40);
        PicturePtr p = cell.BuildImgView(c, s.width, s.height);
        ASSERT_TRUE(p) << s.name;
        painter.drawImage(x, 4, p->ToQImageWithAlpha());
        x += s.width + 8;
    }
    // The painter must let go of the sheet before it is saved and read.
    painter.end();
    const QString path = QStringLiteral(TAVRA_SCREENS_DIR "/file_cells.png");
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    ASSERT_TRUE(sheet.save(path));
    // The backdrop shows through the transparent corner of the first cell.
    EXPECT_EQ(sheet.pixelColor(5, 5), QColor(200, 205, 210));
}

}  // namespace
