/*
 * Tests the pictures a TavraFile makes of its file: icon, scaled image, preview and metadata, and
 * the kept drawings of ProjectPictures. Each fixture writes a PNG, a JPEG and a text file, then
 * asks an item for pictures and compares their size, identity and pixels with what the item has
 * cached. Comparing pointers tells a cached picture from a newly made one. The later tests cover
 * what each release call drops, which log rows appear, and how icons behave away from the main
 * thread.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QPainter>
#include <QImage>

#include <ostream>
#include <thread>
#include <vector>

#include "framework/Picture.h"
#include "model/ProjectPictures.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "support/SyslogLines.h"
#include "support/Sandbox.h"
#include "TestImages.h"
#include "TavraFileTestSupport.h"

namespace {

// Counts the calls and still passes them on, so the cell releases as usual while a test can tell
// whether it was asked.
class CountingView : public TavraFileView {
public:
    void ReleaseImg() override {
        ++Releases;
        TavraFileView::ReleaseImg();
    }
    int Releases = 0;
};

// The sandbox must stay the first member, since the files after it are made in it during
// construction. The PNG keeps its colour exactly, so pixels can be compared for equality; the JPEG
// is lossy and only suits a threshold.
class TavraFilePictures : public ::testing::Test {
protected:
    Sandbox box;
    FolderItem png = box.MakeFile(QStringLiteral("wide.png"), Encoded(Solid(300, 200, QColor(200, 30, 30)), "PNG"));
    FolderItem jpeg = box.MakeFile(QStringLiteral("photo.jpg"), Encoded(Solid(400, 300, QColor(30, 90, 200)), "JPEG"));
    FolderItem text = box.MakeFile(QStringLiteral("notes.txt"), QByteArray("plain words\n"));
};

struct IconCase {
    int32_t asked;
    int32_t expected;
};
// GoogleTest finds this by the argument's type and uses it to name the case in its output.
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.asked << " to " << c.expected; }

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class IconSizes : public TavraFilePictures, public ::testing::WithParamInterface<IconCase> {};

// The size is rounded down to a multiple of eight first and raised to twelve after that: 20 gives
// 16, 100 gives 96, and 15 gives 8 and then 12. Zero and negative sizes end at twelve too.
TEST_P(IconSizes, LoweredToMultipleOfEightAtLeastTwelveStoredBackAndCached) {
    const IconCase c = GetParam();
    ProbeFile item(png);
    item.IconSize = c.asked;
    const PicturePtr icon = item.Icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), c.expected);
    EXPECT_EQ(icon->Height(), c.expected);
    // The item's own size is corrected as well, so the second request compares equal to the cached
    // icon's size.
    EXPECT_EQ(item.IconSize.load(), c.expected);
    // The file type's icon is drawn on the main thread and kept per size.
    EXPECT_EQ(item.CachedIcon(), icon);
    EXPECT_EQ(item.Icon(), icon);
}

INSTANTIATE_TEST_SUITE_P(Table, IconSizes,
                         ::testing::Values(IconCase{20, 16}, IconCase{5, 12}, IconCase{15, 12}, IconCase{64, 64},
                                           IconCase{100, 96}, IconCase{0, 12}, IconCase{-7, 12}));

TEST_F(TavraFilePictures, IconOfAnotherSizeReplacesTheCachedOne) {
    ProbeFile item(png);
    // Made at the item's starting size. Holding it until the end means the smaller icon cannot
    // take over its address, so the inequality below is a real one.
    const PicturePtr big = item.Icon();
    item.IconSize = 32;
    const PicturePtr small = item.Icon();
    ASSERT_TRUE(small);
    EXPECT_NE(small, big);
    EXPECT_EQ(small->Width(), 32);
    EXPECT_EQ(item.CachedIcon(), small);
}

// Icon makes a new picture on each call for a missing file, while Preview hands out the one shared
// drawing. Neither may be remembered, or a file that came back would still show as missing.
TEST_F(TavraFilePictures, MissingFileGivesFreshNotFoundPicturesAndNothingCached) {
    ProbeFile item(box.Item(QStringLiteral("gone.jpg")));
    // Collecting starts before the first request, so the check at the end covers all of the calls
    // below.
    SyslogLines log;
    const PicturePtr first = item.Icon();
    const PicturePtr second = item.Icon();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Width(), 64);
    EXPECT_FALSE(item.CachedIcon());
    // The not-found sheet is drawn: its centre is not the white of a new picture.
    EXPECT_NE(PixelOf(first, 40, 56), QColor(Qt::white));

    EXPECT_EQ(item.Preview(true), ProjectPictures::TavraFilePicNotFound());
    EXPECT_FALSE(item.IsPreviewLoaded());
    EXPECT_FALSE(item.Img(100));
    EXPECT_TRUE(item.MetaInfo(QStringLiteral("PixelWidth")).IsNull());
    EXPECT_FALSE(item.Preview(64, 64, true));
    // None of these is an error worth a log row.
    EXPECT_TRUE(log.Empty()) << log.Lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TavraFilePictures, PreviewOfFileThatWentMissingDropsTheLoadedOne) {
    TavraFile item(png);
    ASSERT_TRUE(item.Preview(false));
    // Confirms that a preview was held before the file went; otherwise the last check would prove
    // nothing.
    ASSERT_TRUE(item.IsPreviewLoaded());
    ASSERT_TRUE(box.Remove(QStringLiteral("wide.png")));
    EXPECT_EQ(item.Preview(false), ProjectPictures::TavraFilePicNotFound());
    EXPECT_FALSE(item.IsPreviewLoaded());
}

// The picture's size and the size of the area drawn in it are kept apart, as they can differ by
// one pixel.
struct ImgCase {
    int32_t size;
    int pictureW, pictureH;
    int drawnW, drawnH;
};
void PrintTo(const ImgCase& c, std::ostream* os) { *os << "long side " << c.size; }

class ImgSizes : public TavraFilePictures, public ::testing::WithParamInterface<ImgCase> {};

// For 300 x 200 with a long side of 100, the height is 200 * 100 / 300 = 66.67. The picture rounds
// this to 67 rows but the drawing fills only 66, so row 66, counted from zero, stays white.
TEST_P(ImgSizes, PictureRoundsDrawingTruncates) {
    const ImgCase c = GetParam();
    ProbeFile item(png);  // 300 x 200, red
    const PicturePtr img = item.Img(c.size);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width(), c.pictureW);
    EXPECT_EQ(img->Height(), c.pictureH);
    EXPECT_EQ(item.CachedImg(), img);
    EXPECT_EQ(item.Img(c.size), img);
    // The drawn part is the image; a last row or column beyond it keeps the new picture's white.
    EXPECT_EQ(PixelOf(img, c.drawnW - 1, c.drawnH - 1).red(), 200);
    // Runs only for sizes that do not divide evenly; at 300 and 30 the drawing fills the whole
    // picture.
    if (c.drawnH < c.pictureH) {
        EXPECT_EQ(PixelOf(img, 0, c.pictureH - 1), QColor(Qt::white));
    }
    if (c.drawnW < c.pictureW) {
        EXPECT_EQ(PixelOf(img, c.pictureW - 1, 0), QColor(Qt::white));
    }
}

// The 400 case is larger than the 300 pixel source, so it also shows that Img enlarges.
INSTANTIATE_TEST_SUITE_P(Table, ImgSizes,
                         ::testing::Values(ImgCase{100, 100, 67, 100, 66}, ImgCase{400, 400, 267, 400, 266},
                                           ImgCase{300, 300, 200, 300, 200}, ImgCase{30, 30, 20, 30, 20}));

TEST_F(TavraFilePictures, ImgOfAnotherSizeReplacesTheCachedOne) {
    ProbeFile item(png);
    const PicturePtr small = item.Img(100);
    const PicturePtr big = item.Img(150);
    ASSERT_TRUE(small && big);
    EXPECT_NE(small, big);
    EXPECT_EQ(item.CachedImg(), big);
    // A long side of zero gives no picture.
    EXPECT_FALSE(item.Img(0));
}

// Scaled to 100 high, the width would be 1 * 100 / 1000 = 0.1 and round to nothing, so it is held
// at one pixel.
TEST_F(TavraFilePictures, ImgOfThinPictureKeepsOnePixel) {
    const FolderItem thin = box.MakeFile(QStringLiteral("thin.png"), Encoded(Solid(1, 1000, Qt::black), "PNG"));
    TavraFile item(thin);
    const PicturePtr img = item.Img(100);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width(), 1);
    EXPECT_EQ(img->Height(), 100);
}

TEST_F(TavraFilePictures, ImgOfTextFileIsNullAndKeepsEarlierPicture) {
    ProbeFile item(text);
    const PicturePtr earlier = Picture::New(50, 40);
    // Put in by hand, because a text file never yields an image of its own. The failed request
    // must leave it alone.
    item.SetCachedImg(earlier);
    EXPECT_FALSE(item.Img(100));
    EXPECT_EQ(item.CachedImg(), earlier);
}

// One failed read is remembered by the item: neither a good file at the same path nor Update makes
// it try again. Only a new item reads the repaired file.
TEST_F(TavraFilePictures, DamagedImageStaysNullAfterRepairUntilNewItem) {
    const FolderItem damaged = box.MakeFile(QStringLiteral("damaged.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 16));
    ProbeFile item(damaged);
    EXPECT_FALSE(item.Img(100));
    box.MakeFile(QStringLiteral("damaged.jpg"), Encoded(Solid(120, 80, Qt::green), "JPEG"));
    EXPECT_FALSE(item.Img(100));
    item.Update();
    EXPECT_FALSE(item.Img(100));
    TavraFile fresh(damaged);
    const PicturePtr img = fresh.Img(100);
    ASSERT_TRUE(img);
    // From 120 x 80, the height is 80 * 100 / 120 = 66.67, rounded to 67.
    EXPECT_EQ(img->Height(), 67);
}

struct PreviewCase {
    const char* what;
    int32_t cellSize;  // 0: no cell
    int expected;
};
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.what; }

class PreviewSizes : public TavraFilePictures, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewSizes, SquareOfTheCellImageSize) {
    const PreviewCase c = GetParam();
    TavraFile item(jpeg);
    // FileView makes a cell if there is none, so it is left uncalled for the case that wants an
    // item without one.
    if (c.cellSize != 0) item.FileView()->ImgSize = c.cellSize;
    const PicturePtr preview = item.Preview(false);
    ASSERT_TRUE(preview) << c.what;
    EXPECT_EQ(preview->Width(), c.expected) << c.what;
    EXPECT_EQ(preview->Height(), c.expected) << c.what;
    EXPECT_TRUE(item.IsPreviewLoaded());
    EXPECT_EQ(item.Preview(false), preview) << "cached";
    EXPECT_EQ(item.LoadedPreview(), preview);
}

// A cell with a negative size counts like no cell at all, and both fall back to 256.
INSTANTIATE_TEST_SUITE_P(Table, PreviewSizes,
                         ::testing::Values(PreviewCase{"no cell", 0, 256}, PreviewCase{"cell 128", 128, 128},
                                           PreviewCase{"cell without size", -4, 256}, PreviewCase{"cell 40", 40, 40}));

// The steps build on each other: the first preview is 256 because the cell has no size yet, then
// the cell changes to 128. The held preview may only be replaced when refit is asked for as well.
TEST_F(TavraFilePictures, RefitRemakesOnlyWhenAskedAndTheSizeDiffers) {
    TavraFile item(jpeg);
    const PicturePtr first = item.Preview(true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 256);
    EXPECT_EQ(item.Preview(true), first) << "same size: kept";
    item.FileView()->ImgSize = 128;
    EXPECT_EQ(item.Preview(false), first) << "no refit: the old size stays";
    const PicturePtr refitted = item.Preview(true);
    ASSERT_TRUE(refitted);
    EXPECT_NE(refitted, first);
    EXPECT_EQ(refitted->Width(), 128);
    // The picture is the photo's blue, centred in its square.
    EXPECT_GT(PixelOf(refitted, 64, 64).blue(), 150);
}

// Without a thumbnail the preview is the very icon that Icon caches. It must not count as a loaded
// preview, which is why LoadedPreview stays empty.
TEST_F(TavraFilePictures, PreviewOfFileWithoutThumbnailIsTheIconNotRemembered) {
    ProbeFile item(text);
    const PicturePtr preview = item.Preview(true);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview, item.CachedIcon());
    EXPECT_EQ(preview->Width(), 64);
    EXPECT_FALSE(item.IsPreviewLoaded());
    EXPECT_FALSE(item.LoadedPreview());
}

// With fixed set, the result has exactly the asked size. Without it, the size is a box that the
// picture has to fit in.
struct SizedCase {
    int w, h;
    bool fixed;
    int expectedW, expectedH;
};

// The photo is 400 x 300, so a box of 100 x 100 gives 100 x 75. A box of 800 x 600 gives 400 x
// 300, as a picture that is not fixed is never enlarged; the fixed one is.
TEST_F(TavraFilePictures, SizedPreviewIsFreshAndNotCached) {
    const std::vector<SizedCase> cases = {
        {100, 100, true, 100, 100}, {100, 100, false, 100, 75}, {800, 600, false, 400, 300}, {800, 600, true, 800, 600}};
    for (const SizedCase& c : cases) {
        TavraFile item(jpeg);
        const PicturePtr p = item.Preview(c.w, c.h, c.fixed);
        ASSERT_TRUE(p) << c.w << "x" << c.h << " fixed " << c.fixed;
        EXPECT_EQ(p->Width(), c.expectedW) << c.w << "x" << c.h << " fixed " << c.fixed;
        EXPECT_EQ(p->Height(), c.expectedH) << c.w << "x" << c.h << " fixed " << c.fixed;
        // The first picture is still held, so a different pointer means a newly made picture.
        EXPECT_NE(item.Preview(c.w, c.h, c.fixed), p);
        EXPECT_FALSE(item.IsPreviewLoaded());
    }
    TavraFile none(text);
    EXPECT_FALSE(none.Preview(100, 100, true)) << "no thumbnail: null, not the scaled image";
}

// A key that is not found gives null without disturbing the metadata already held. For a text file
// nothing is kept at all.
TEST_F(TavraFilePictures, MetaInfoByKeyCachedOnlyForImages) {
    ProbeFile item(png);
    EXPECT_EQ(item.MetaInfo(QStringLiteral("PixelWidth")).Int32Value(), 300);
    EXPECT_EQ(item.MetaInfo(QStringLiteral("pixelheight")).Int32Value(), 200) << "keys ignore letter case";
    EXPECT_TRUE(item.HasMetaInfo());
    EXPECT_TRUE(item.MetaInfo(QStringLiteral("NoSuchKey")).IsNull());

    ProbeFile plain(text);
    EXPECT_TRUE(plain.MetaInfo(QStringLiteral("PixelWidth")).IsNull());
    EXPECT_FALSE(plain.HasMetaInfo());
}

// ReleasePreview tells the cell to release and keeps it, dropping preview and icon but not the
// scaled image. ReleaseImg lets go of the cell before it releases the preview, so the cell is not
// asked a second time.
TEST_F(TavraFilePictures, ReleaseImgDropsTheCellFirstReleasePreviewAsksIt) {
    ProbeFile item(png);
    // The test shares ownership, so the counter can still be read after the item has dropped the
    // cell.
    auto cell = std::make_shared<CountingView>();
    item.SetView(cell);
    ASSERT_TRUE(item.Preview(false));
    ASSERT_TRUE(item.Img(100));
    ASSERT_TRUE(item.Icon());
    // Loads the metadata now, so that its survival can be checked after both releases.
    item.MetaInfo(QStringLiteral("PixelWidth"));

    item.ReleasePreview();
    EXPECT_EQ(cell->Releases, 1);
    EXPECT_TRUE(item.HasView());
    EXPECT_FALSE(item.IsPreviewLoaded());
    EXPECT_FALSE(item.CachedIcon());
    EXPECT_TRUE(item.CachedImg());

    // Loaded again because ReleasePreview emptied it; ReleaseImg needs a preview to drop.
    ASSERT_TRUE(item.Preview(false));
    item.ReleaseImg();
    EXPECT_EQ(cell->Releases, 1) << "the cell was dropped before the preview was released";
    EXPECT_FALSE(item.HasView());
    EXPECT_FALSE(item.IsPreviewLoaded());
    EXPECT_FALSE(item.CachedImg());
    EXPECT_TRUE(item.HasMetaInfo()) << "the metadata stays";

    // With the old cell gone, FileView makes a new one and keeps it until ReleaseView.
    const std::shared_ptr<TavraFileView> made = item.FileView();
    EXPECT_EQ(item.FileView(), made);
    item.ReleaseView();
    EXPECT_FALSE(item.HasView());
}

TEST_F(TavraFilePictures, UnimplementedPictResourcesAreLogged) {
    TavraFile item(png);
    SyslogLines log;
    item.UpdatePICTResource(Picture::New(4, 4));
    EXPECT_TRUE(log.Has(QStringLiteral(
        "[err] sender=TavraFile,msg=UpdatePICTResources:このメソッドは未実装です。廃止または実装を提供してください")));
    EXPECT_FALSE(item.HasPICTResources());
    EXPECT_TRUE(log.Has(QStringLiteral("[err] sender=TavraFile,msg=HasPICTResources:このメソッドは未実装です。実装してください")));
    // Exactly one row for each of the two calls.
    EXPECT_EQ(log.Lines().size(), 2);
}

TEST_F(TavraFilePictures, PlotIconDrawsOnMainThreadOnly) {
    TavraFile item(png);
    PicturePtr target = Picture::New(40, 40);
    EXPECT_TRUE(item.PlotIcon(target->Graphics(), 4, 4, 32));

    SyslogLines log;
    // Starts as true, so the false checked below can only be the worker's answer.
    bool onWorker = true;
    PicturePtr other = Picture::New(40, 40);
    std::thread worker([&] { onWorker = item.PlotIcon(other->Graphics(), 0, 0, 0); });
    // The join has to come before onWorker is read, as the worker writes it without a lock.
    worker.join();
    EXPECT_FALSE(onWorker);
    // Checked here, before the missing file below adds its own row to the same log.
    EXPECT_TRUE(log.Empty()) << "a worker without icons is no error";

    TavraFile missing(box.Item(QStringLiteral("gone.png")));
    EXPECT_FALSE(missing.PlotIcon(target->Graphics(), 0, 0, 16));
    EXPECT_TRUE(log.Has(QStringLiteral("[err] sender=TavraFile,msg=FSRefの取得に失敗しました : ") + box.Path(QStringLiteral("gone.png"))));
    TavraFile none;
    EXPECT_FALSE(none.PlotIcon(target->Graphics(), 0, 0, 16));
}

TEST_F(TavraFilePictures, IconOnWorkerFallsBackWithoutCaching) {
    ProbeFile item(png);
    PicturePtr icon;
    std::thread worker([&] { icon = item.Icon(); });
    worker.join();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 64);
    EXPECT_FALSE(item.CachedIcon());
}

TEST(ProjectPicturesTest, KeptDrawnPicturesWithMasks) {
    const std::vector<PicturePtr (*)()> accessors = {
        ProjectPictures::TavraFilePicNotFound, ProjectPictures::TavraFilePicComputer,
        ProjectPictures::TavraFilePicTrashE,   ProjectPictures::TavraFilePicTrashEMask,
        ProjectPictures::TavraFilePicTrashF,   ProjectPictures::TavraFilePicTrashFMask};
    // Six pictures in steps of 136, which is 128 plus a gap of 8, and one more gap at the left
    // edge: 824 pixels wide.
    QImage sheet(6 * 136 + 8, 144, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 205, 210));
    QPainter painter(&sheet);
    int x = 8;
    for (auto accessor : accessors) {
        const PicturePtr p = accessor();
        ASSERT_TRUE(p);
        EXPECT_EQ(p, accessor()) << "made once and kept";
        EXPECT_GE(p->Width(), 128);
        EXPECT_GE(p->Height(), 128);
        painter.drawImage(x, 8, p->ToQImageWithAlpha());
        x += 136;
    }
    // The painter must finish before the sheet is saved, since it is still drawing on that image
    // until then.
    painter.end();
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    ASSERT_TRUE(sheet.save(QStringLiteral(TAVRA_SCREENS_DIR "/project_pictures.png")));
    // Masks: white (transparent) in the corner, black (opaque) inside the bin.
    for (auto mask : {ProjectPictures::TavraFilePicTrashEMask, ProjectPictures::TavraFilePicTrashFMask}) {
        EXPECT_EQ(PixelOf(mask(), 1, 126), QColor(Qt::white));
        EXPECT_EQ(PixelOf(mask(), 64, 80), QColor(Qt::black));
    }
    // The full bin shows more than the empty one above its rim.
    EXPECT_EQ(PixelOf(ProjectPictures::TavraFilePicTrashEMask(), 64, 20), QColor(Qt::white));
    // The same point, (64, 20), is white in the empty bin's mask and black here, so the two masks
    // cannot have been swapped.
    EXPECT_EQ(PixelOf(ProjectPictures::TavraFilePicTrashFMask(), 64, 20), QColor(Qt::black));
    const PicturePtr notFound = ProjectPictures::TavraFilePicNotFound();
    // Asserted because the next lines use the mask directly.
    ASSERT_TRUE(notFound->HasMask());
    EXPECT_EQ(notFound->Mask(false)->Image().pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(notFound->Mask(false)->Image().pixelColor(64, 64), QColor(Qt::black));
}

}  // namespace
