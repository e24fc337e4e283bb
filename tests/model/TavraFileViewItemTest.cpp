#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <vector>

#include "foundation/MacSysInfoMng.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/BasicFileInfoFinder.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "support/Sandbox.h"
#include "TestImages.h"

namespace {

// A photo-like picture: a sky gradient over a hill, with a sun.
QImage Landscape(int w, int h, QColor sky, QColor ground) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, sky.lighter(150));
    gradient.setColorAt(1, sky);
    p.fillRect(image.rect(), gradient);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(QPointF(w * 0.75, h * 0.25), h * 0.12, h * 0.12);
    p.setBrush(ground);
    p.drawEllipse(QRectF(-w * 0.3, h * 0.6, w * 1.6, h));
    return image;
}

bool HasColourIn(const PicturePtr& p, QRect area, QColor colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (PixelOf(p, x, y) == colour) return true;
    return false;
}

// Records the sized preview requests.
class AskingFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    PicturePtr Preview(int32_t width, int32_t height, bool fixedSize) override {
        Asked.push_back({width, height});
        return TavraFile::Preview(width, height, fixedSize);
    }
    using TavraFile::Preview;
    std::vector<std::pair<int, int>> Asked;
};

class FileCellOfItem : public ::testing::Test {
protected:
    Sandbox box;
    FolderItem photo = box.MakeFile(QStringLiteral("photo.jpg"), Encoded(Solid(400, 300, QColor(30, 90, 200)), "JPEG"));
    FolderItem notes = box.MakeFile(QStringLiteral("notes.txt"), QByteArray("words\n"));
    FolderItem folder = box.MakeFolder(QStringLiteral("sub"));
};

TEST_F(FileCellOfItem, CachedUntilSelectionOrChangeThenPicksUpLoadedPreview) {
    TavraFile item(photo);
    const std::shared_ptr<TavraFileView> cell = item.FileView();
    cell->ImgSize = 80;
    const PicturePtr first = cell->GetImgView(item, 100, 110);
    ASSERT_TRUE(first);
    EXPECT_FALSE(item.IsPreviewLoaded()) << "the cell never loads a preview";
    EXPECT_EQ(item.IconSize.load(), 40);
    EXPECT_EQ(cell->GetImgView(item, 100, 110), first);

    item.SetSelect(true);
    const PicturePtr selected = cell->GetImgView(item, 100, 110);
    ASSERT_TRUE(selected);
    EXPECT_NE(selected, first);

    // A thumbnail task loads the preview and marks the cell; the next request shows the photo.
    ASSERT_TRUE(item.Preview(false));
    cell->Update();
    const PicturePtr withPreview = cell->GetImgView(item, 100, 110);
    ASSERT_TRUE(withPreview);
    EXPECT_NE(withPreview, selected);
    // The image square starts at (11, 1) in a 100-wide cell with S = 80; its middle is the photo.
    EXPECT_GT(PixelOf(withPreview, 50, 40).blue(), 150);
    EXPECT_LT(PixelOf(withPreview, 50, 40).red(), 80);

    EXPECT_FALSE(cell->GetImgView(item, 0, 110));
    cell->Width = 100;
    cell->Height = 110;
    EXPECT_TRUE(cell->GetImgView(item));
}

TEST_F(FileCellOfItem, FolderShowsIconAtHalfSizeAndNeverALabel) {
    BasicFileInfo::FInfo_SetFileLabel(folder, 2);
    BasicFileInfo::FInfo_SetFileLabel(notes, 2);
    ASSERT_EQ(BasicFileInfo::FInfo_GetFileLabel(notes), 2) << "user attributes refused here";
    const Color tag = MacSysInfoMng::MacSys_GetLabelColorAtIndex(2);
    const QColor tagColour(tag.Red, tag.Green, tag.Blue);

    struct Case {
        FolderItem item;
        bool tagged;
    };
    for (const Case& c : {Case{folder, false}, Case{notes, true}}) {
        TavraFile item(c.item);
        ASSERT_TRUE(item.Preview(false));  // a folder or text file never has a loaded preview
        TavraFileView cell;
        cell.ImgSize = 96;
        const PicturePtr p = cell.GetImgView(item, 120, 130);
        ASSERT_TRUE(p);
        EXPECT_EQ(item.IconSize.load(), 48);
        EXPECT_EQ(HasColourIn(p, QRect(12, 0, 36, 40), tagColour), c.tagged) << c.item.Name().toStdString();
    }
}

TEST_F(FileCellOfItem, PlotLoadsPreviewAtPrintResolutionOrFallsBackToIcon) {
    PicturePtr page = Picture::New(200, 200);
    {
        AskingFile item(photo);
        TavraFileView cell;
        cell.ImgSize = 80;
        cell.PlotImgView(page->Graphics(), item, 10, 10, 100, 110, true, 288);
        ASSERT_EQ(item.Asked.size(), 1u);
        EXPECT_EQ(item.Asked[0], std::make_pair(320, 320));
        EXPECT_FALSE(item.IsPreviewLoaded());
        EXPECT_GT(PixelOf(page, 60, 50).blue(), 150) << "drawn into 80 points";
    }
    {
        AskingFile item(notes);
        TavraFileView cell;
        cell.ImgSize = 80;
        cell.PlotImgView(page->Graphics(), item, 0, 0, 100, 110, true, 288);
        EXPECT_EQ(item.IconSize.load(), 160);
    }
    {
        AskingFile item(photo);
        TavraFileView cell;
        cell.ImgSize = 80;
        cell.PlotImgView(page->Graphics(), item, 0, 0, 100, 110, false, 72);
        EXPECT_TRUE(item.Asked.empty()) << "without load only a loaded preview is drawn";
        EXPECT_EQ(item.IconSize.load(), 40);
    }
}

// Renders the cells of a small folder the way the thumbnail grid shows them, for a look.
TEST_F(FileCellOfItem, RendersFixtureFolder) {
    box.MakeFile(QStringLiteral("夕焼け.jpg"), Encoded(Landscape(640, 480, QColor(230, 110, 60), QColor(60, 50, 40)), "JPEG"));
    box.MakeFile(QStringLiteral("縦長.png"), Encoded(Landscape(300, 600, QColor(60, 140, 220), QColor(40, 130, 60)), "PNG"));
    box.MakeFile(QStringLiteral("海辺の写真.jpg"), Encoded(Landscape(500, 500, QColor(40, 170, 200), QColor(220, 200, 150)), "JPEG"));
    struct Entry {
        QString name;
        bool loadPreview;
        bool selected;
        int32_t label;
    };
    const std::vector<Entry> entries = {
        {QStringLiteral("夕焼け.jpg"), true, false, 0},  {QStringLiteral("縦長.png"), true, true, 0},
        {QStringLiteral("海辺の写真.jpg"), true, false, 6}, {QStringLiteral("photo.jpg"), false, false, 0},
        {QStringLiteral("notes.txt"), true, false, 2},  {QStringLiteral("sub"), true, false, 0},
        {QStringLiteral("なくなった.jpg"), true, false, 0},
    };
    constexpr int kCellW = 120, kCellH = 130;
    QImage sheet(int(entries.size()) * (kCellW + 8) + 8, kCellH + 16, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 205, 210));
    QPainter painter(&sheet);
    int x = 8;
    for (const Entry& e : entries) {
        TavraFile item(box.Item(e.name));
        if (e.label != 0) BasicFileInfo::FInfo_SetFileLabel(box.Item(e.name), e.label);
        const std::shared_ptr<TavraFileView> cell = item.FileView();
        cell->ImgSize = 96;
        if (e.loadPreview) item.Preview(false);
        item.SetSelect(e.selected);
        const PicturePtr p = cell->GetImgView(item, kCellW, kCellH);
        ASSERT_TRUE(p) << e.name.toStdString();
        painter.drawImage(x, 8, p->ToQImageWithAlpha());
        x += kCellW + 8;
    }
    painter.end();
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    ASSERT_TRUE(sheet.save(QStringLiteral(TAVRA_SCREENS_DIR "/file_cells_folder.png")));
    // The backdrop shows through beside the image square of the first cell.
    EXPECT_EQ(sheet.pixelColor(9, 9), QColor(200, 205, 210));
}

}  // namespace

// An item whose type icon cannot be had (as on a worker, or when the icon machinery fails).
class IconlessFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    PicturePtr Icon() override { return nullptr; }
};

// Cells without a preview draw their icon on a square that may be the one the previous cell of
// the same size used; whatever was drawn there before must never show in the next cell.
TEST_F(FileCellOfItem, AnIconSquareShowsOnlyItsOwnIconWhateverWasDrawnBefore) {
    enum class Kind { Iconless, Plain };
    auto draw = [](const FolderItem& f, Kind kind, bool plot, int32_t size) {
        const std::shared_ptr<TavraFile> item =
            kind == Kind::Iconless ? std::make_shared<IconlessFile>(f) : std::make_shared<TavraFile>(f);
        TavraFileView cell;
        cell.ImgSize = size;
        if (!plot) {
            const PicturePtr p = cell.GetImgView(*item, 120, 130);
            return p ? p->Image().copy() : QImage();
        }
        PicturePtr page = Picture::New(120, 130);
        cell.PlotImgView(page->Graphics(), *item, 0, 0, 120, 130, false, 72);
        return page->Image().copy();
    };
    // A cell drawn on a square of its own: one of another size was asked for just before.
    auto fresh = [&draw](const FolderItem& f, Kind kind, bool plot) {
        (void)draw(f, kind, plot, 90);
        return draw(f, kind, plot, 96);
    };

    struct Case {
        const char* what;
        FolderItem before;
        FolderItem item;
        Kind kind;
        bool plot;
    };
    const Case cases[] = {
        {"folder plotted after notes", notes, folder, Kind::Plain, true},
        {"notes plotted after the folder", folder, notes, Kind::Plain, true},
        {"notes built after the folder", folder, notes, Kind::Plain, false},
        {"no icon plotted after the notes' icon", notes, notes, Kind::Iconless, true},
        {"no icon built after the folder's icon", folder, photo, Kind::Iconless, false},
    };
    for (const Case& c : cases) {
        const QImage expected = fresh(c.item, c.kind, c.plot);
        ASSERT_FALSE(expected.isNull()) << c.what;
        // What was drawn before differs from this cell, or a stale square could not show.
        ASSERT_NE(draw(c.before, Kind::Plain, c.plot, 96), expected) << c.what;
        EXPECT_EQ(draw(c.item, c.kind, c.plot, 96), expected) << c.what;
    }
}
