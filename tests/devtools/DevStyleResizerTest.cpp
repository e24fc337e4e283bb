// The style and picture resizer test windows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include "DevToolsTestSupport.h"
#include "controls/KiriImgView.h"
#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "platform/OSLib.h"
#include "style/ThemeSandbox.h"

namespace {
// Scans row by row and stops at the first match. The alpha is tested separately because QColor
// made from a QRgb drops it, so a transparent pixel with the same red, green and blue would match
// too.
bool HasColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour && qAlpha(image.pixel(x, y)) == 255) return true;
    return false;
}

// The item points into the temporary folder, so the folder has to outlive its use. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
FolderItem SavedPicture(const QTemporaryDir& dir, const char* name, int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path));
    return FolderItem(path);
}
}  // namespace

TEST(DevStyle, SelectLoadsAStyleAndPaintDrawsNineSamples) {
    DevToolsSandbox box;
    ThemeSandbox themes;
    themes.MakeTheme(QStringLiteral("shipped"), QStringLiteral("Probe"),
                     {QStringLiteral("app.*fillColor=[&c00FF00]"), QStringLiteral("app.*lineColor=[&cFF0000]"),
                      QStringLiteral("app.*lineWidth=[2]"), QStringLiteral("app.folderView.tool.*lineWidth=[0]")});
    themes.MakeTheme(QStringLiteral("shipped"), QStringLiteral("Other"), {}, QStringLiteral("Class:Something"));
    themes.MakeFolder(QStringLiteral("empty"));

    WinDebugSandBox_Style* w = WinDebugSandBox_Style::Instance();
    EXPECT_EQ(w->STStyleName()->text(), QStringLiteral("(none)"));
    struct Row {
        QString folder;
        QStringList messages;
        const char* name;
    };
    // One window serves all rows, and the row that loads comes last, so the painting below works
    // with Probe. The empty folder gets a message, while Other is passed over silently.
    const std::vector<Row> rows = {
        {QStringLiteral("empty"), {QStringLiteral("style.pprefが見つかりません")}, "(none)"},
        {ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("Other")), {}, "(none)"},
        {ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("Probe")), {QStringLiteral("スタイルが変更されました")}, "Probe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder.toStdString());
        // The sandbox appends messages, so without this a row would also see those of the row
        // before.
        box.messages.clear();
        box.folders.push_back(themes.Item(row.folder));
        w->PBOpenStyle()->click();
        EXPECT_EQ(box.messages, row.messages);
        EXPECT_EQ(w->STStyleName()->text(), QString::fromLatin1(row.name));
    }
    // Each row used up its own queued folder, so the next click finds the queue empty.
    box.messages.clear();
    w->PBOpenStyle()->click();  // cancelled
    EXPECT_TRUE(box.messages.isEmpty());

    // Repeated painting must replace the drawers, not add to them: three presses leave 9, not 27.
    for (int press = 0; press < 3; ++press) w->PBPaint()->click();
    EXPECT_EQ(w->DrawerCount(), 9u);
    const QImage app = w->ViewApp()->Backing();
    EXPECT_EQ(QColor(app.pixel(0, 40)), QColor(255, 0, 0));      // the frame, 2 pixels wide
    EXPECT_EQ(QColor(app.pixel(1, 40)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(app.pixel(130, 20)), QColor(0, 255, 0));    // the fill
    const QImage tool = w->ViewTool()->Backing();
    EXPECT_EQ(QColor(tool.pixel(0, 40)), QColor(0, 255, 0));     // lineWidth 0: no frame...
    EXPECT_FALSE(HasColour(tool, QColor(255, 0, 0)));            // ...and no diagonal
    const QImage tab = w->ViewTab()->Backing();
    EXPECT_EQ(QColor(tab.pixel(20, 61)), QColor(255, 0, 0));     // the bar strip's frame at y H − 3
    // A repaint shows the samples again.
    EXPECT_EQ(QColor(w->ViewApp()->Rendered().pixel(130, 20)), QColor(0, 255, 0));
}

TEST(DevResizer, SizesAndResultOverTheMethodAndClipTable) {
    DevToolsSandbox box;
    QTemporaryDir dir;
    WinDebugSandbox_PicResizer* w = WinDebugSandbox_PicResizer::Instance();
    w->PushButton2_Action();  // no source: nothing
    EXPECT_FALSE(w->ResP);
    box.files.push_back(SavedPicture(dir, "p.png", 800, 600, Qt::blue));
    w->PushButton1_Action();
    ASSERT_TRUE(w->OrgP);
    // Opening alone fills the fields with the source's size and makes a first result, before
    // PushButton2 is pressed with a source.
    EXPECT_EQ(w->TFWidth()->text(), QStringLiteral("800"));
    EXPECT_EQ(w->TFHeight()->text(), QStringLiteral("600"));
    EXPECT_EQ(w->STSourceWidth()->text(), QStringLiteral("Width : 800px"));
    EXPECT_EQ(w->STResultWidth()->text(), QStringLiteral("Width : 800px (800px)"));
    EXPECT_EQ(w->STResultHeight()->text(), QStringLiteral("Height : 600px (600px)"));
    EXPECT_EQ(QColor(w->ResP->Image().pixel(0, 0)), QColor(128, 128, 128));  // the grey frame
    EXPECT_EQ(QColor(w->ResP->Image().pixel(400, 300)), QColor(Qt::blue));

    // The two pop-up indexes, then the size of the result picture (cw, ch) and the size of the
    // scaled image (iw, ih), which the labels show in brackets.
    struct Row {
        int method, clip;
        int cw, ch, iw, ih;
    };
    // The source is 800 by 600 and the box 300 by 300. Method 0 stretches to the box. Method 1
    // fits inside it by the smaller factor, 300 / 800 = 0.375, giving 300 by 225. Method 2 covers
    // it by the larger, 300 / 600 = 0.5, giving 400 by 300. Clip 0 makes the result as large as
    // the box, clip 1 takes the smaller of box and image on each side, and clip 2 the larger.
    const std::vector<Row> rows = {
        {0, 0, 300, 300, 300, 300}, {0, 1, 300, 300, 300, 300}, {0, 2, 300, 300, 300, 300},
        {1, 0, 300, 300, 300, 225}, {1, 1, 300, 225, 300, 225}, {1, 2, 300, 300, 300, 225},
        {2, 0, 300, 300, 400, 300}, {2, 1, 300, 300, 400, 300}, {2, 2, 400, 300, 400, 300},
    };
    w->TFWidth()->setText(QStringLiteral("300"));
    w->TFHeight()->setText(QStringLiteral("300"));
    for (const Row& row : rows) {
        // Method 2 with clip 1 shows as 21 in a failure.
        SCOPED_TRACE(row.method * 10 + row.clip);
        w->PopResizeMethod()->setCurrentIndex(row.method);
        w->PopClipMethod()->setCurrentIndex(row.clip);
        w->PushButton2_Action();
        EXPECT_EQ(w->STResultWidth()->text(), QStringLiteral("Width : %1px (%2px)").arg(row.cw).arg(row.iw));
        EXPECT_EQ(w->STResultHeight()->text(), QStringLiteral("Height : %1px (%2px)").arg(row.ch).arg(row.ih));
        ASSERT_TRUE(w->ResP);
        EXPECT_EQ(w->ResP->Width(), row.cw);
        EXPECT_EQ(w->ResP->Height(), row.ch);
        // The canvas has to hold the very picture in ResP, not an equal copy.
        EXPECT_EQ(w->CanResult()->Image(), w->ResP);
    }

    w->PopResizeMethod()->setCurrentIndex(0);
    w->PopClipMethod()->setCurrentIndex(0);
    // An empty width counts as 0, which leaves no area to draw. The result is then a picture of
    // 500 by 355 and not null, so the canvas still has something to show.
    w->TFWidth()->clear();
    w->PushButton2_Action();
    EXPECT_EQ(w->STResultWidth()->text().left(13), QStringLiteral("Width : 0px ("));
    ASSERT_TRUE(w->ResP);
    EXPECT_EQ(w->ResP->Width(), 500);
    EXPECT_EQ(w->ResP->Height(), 355);

    // Beyond the pixel budget: "No Image" instead of the allocation.
    const int64_t budget = OSLib::PixelBudget();
    // 2000 by 2000 is 4,000,000 pixels, four times this budget. The budget is shared by the whole
    // process, so it is put back right after the press, before the checks.
    OSLib::SetPixelBudget(1'000'000);
    w->PopResizeMethod()->setCurrentIndex(0);
    w->TFWidth()->setText(QStringLiteral("2000"));
    w->TFHeight()->setText(QStringLiteral("2000"));
    w->PushButton2_Action();
    OSLib::SetPixelBudget(budget);
    // The label still tells the size that was asked for, although the picture is the one of 500 by
    // 355.
    EXPECT_EQ(w->STResultWidth()->text(), QStringLiteral("Width : 2000px (2000px)"));
    EXPECT_EQ(w->ResP->Width(), 500);
    EXPECT_EQ(w->ResP->Height(), 355);

    // The slider counts in percent, so 10 is a scale of 0.1.
    w->Slider1()->setValue(10);
    EXPECT_DOUBLE_EQ(w->CanResult()->Scale(), 0.1);
}

TEST(DevResizer, UnitChangesConvertTheFieldsAndThePreviewFitsTheSource) {
    DevToolsSandbox box;
    QTemporaryDir dir;
    WinDebugSandbox_PicResizer* w = WinDebugSandbox_PicResizer::Instance();
    struct Row {
        int width;
        const char* typed;
        const char* percent;
        const char* pixels;
    };
    // Whole percents lose precision on the way back: 333 of 1000 is 33.3, shown as 33, and 33
    // percent of 1000 is 330. 200 of 800 is exactly 25 percent and returns unchanged.
    const std::vector<Row> rows = {{1000, "333", "33", "330"}, {800, "200", "25", "200"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Opens a picture directly, without the chooser; its width is the base of the percentages.
        w->OpenPicture(Picture::New(row.width, 100));
        w->TFWidth()->setText(QString::fromLatin1(row.typed));
        const QString before = w->STResultWidth()->text();
        // Index 1 is percent and index 0 pixels.
        w->PopUnit()->setCurrentIndex(1);
        EXPECT_EQ(w->TFWidth()->text(), QString::fromLatin1(row.percent));
        EXPECT_EQ(w->STResultWidth()->text(), before);  // nothing recomputed
        w->PopUnit()->setCurrentIndex(0);
        EXPECT_EQ(w->TFWidth()->text(), QString::fromLatin1(row.pixels));
    }

    // The square of 50 is enlarged to the preview's height of 103 and centred in its width of 131:
    // it starts at (131 - 103) / 2 = 14 and ends at 14 + 103 - 1 = 116. Columns 13 and 117 are the
    // first ones outside.
    box.files.push_back(SavedPicture(dir, "s.png", 50, 50, Qt::red));
    w->PushButton1_Action();
    const PicturePtr preview = w->CanSource()->Backdrop();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), 131);
    EXPECT_EQ(preview->Height(), 103);
    EXPECT_EQ(QColor(preview->Image().pixel(14, 50)), QColor(Qt::red));
    EXPECT_EQ(QColor(preview->Image().pixel(116, 50)), QColor(Qt::red));
    EXPECT_NE(QColor(preview->Image().pixel(13, 50)), QColor(Qt::red));
    EXPECT_NE(QColor(preview->Image().pixel(117, 50)), QColor(Qt::red));
}
