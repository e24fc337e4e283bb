// Screenshots with the standard theme, for a look (build/screens/): every package's sample as
// the developer's style test window paints it, file cells of a plain folder and of a pickup
// drawn with the themed styles, and the theme menu.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "framework/Graphics.h"
#include "framework/Hook.h"
#include "framework/Picture.h"
#include "model/CellStyleGraphics.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "style/MITheme.h"
#include "style/TavraStyleGraphics.h"
#include "style/TavraStyleMng.h"
#include "style/TavraThemeMng.h"
#include "support/Sandbox.h"
#include "ThemeSandbox.h"

namespace {

// A fatal assertion leaves only the function it stands in, so a failed save marks the test as
// failed but the calling test goes on after this call.
void saveScreen(const QImage& image, const char* name) {
    // QImage::save makes no folders, so the folder has to be there first; mkpath also succeeds
    // when it already exists.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    ASSERT_TRUE(image.save(QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(name)));
}

// One sample: cleared, filled, framed, crossed and labelled through the package's drawer.
void paintForPackage(TavraStyleGraphics& drawer, Graphics& g, int w, int h, const QString& package) {
    // The order counts: each step paints over the one before, so the fill must come ahead of the
    // frame, the diagonal and the text.
    g.ClearRect(0, 0, w, h);
    drawer.FillRect(g, 0, 0, w, h);
    drawer.DrawRect(g, 0, 0, w, h);
    drawer.DrawLine(g, 0, 0, w, h);
    drawer.DrawString(g, package, 10, 20, w - 20, true);
}

TEST(StyleScreens, PackageSamplesWithTheStandardTheme) {
    // Declared first so that the theme is in place before any style is looked up and is taken out
    // after everything below is gone.
    StandardTheme theme;
    ASSERT_EQ(TavraStyleMng::GetStyleName(), QStringLiteral("default"));
    QImage window(377, 466, QImage::Format_ARGB32);
    window.fill(QColor(236, 236, 236));
    QPainter painter(&window);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
    struct Sample {
        int x, y, w, h;
        QString label;
        QString package;
    };
    const int W = 314, H = 62;
    // Painted in list order, so the tab pieces must follow "tab", whose canvas they lie on. That
    // canvas ends at x 346 and y 247: the active piece covers y 224 to 243, and the bar below it
    // starts at 244, is 3 high and runs from x 52 to 346.
    const std::vector<Sample> canvases = {
        {32, 92, 147, 62, QStringLiteral("app"), QStringLiteral("app")},
        {199, 92, 147, 62, QStringLiteral("tool"), QStringLiteral("app.folderView.tool")},
        {32, 185, W, H, QStringLiteral("tab"), QStringLiteral("app.folderView.tab")},
        {32 + 20, 185 + H - 23, 120, 20, QString(), QStringLiteral("app.folderView.tab.active")},
        {32 + 141, 185 + H - 23, 120, 20, QString(), QStringLiteral("app.folderView.tab.inactive")},
        // The bar strip is as wide as the canvas from x 20: its end is cut at the canvas's edge.
        {32 + 20, 185 + H - 3, W - 20, 3, QString(), QStringLiteral("app.folderView.tab.bar")},
        {32, 278, 147, 62, QStringLiteral("dir"), QStringLiteral("app.folderView.dirList")},
        {32, 371, 147, 62, QStringLiteral("preview"), QStringLiteral("app.folderView.preview")},
        {199, 278, 147, 155, QStringLiteral("panel"), QStringLiteral("app.folderView.panel")},
    };
    painter.setPen(Qt::black);
    painter.drawText(111, 31, TavraStyleMng::GetStyleName());
    for (const Sample& s : canvases) {
        // An empty label only leaves out the caption above the sample; the package name is still
        // drawn inside it.
        if (!s.label.isEmpty()) painter.drawText(s.x, s.y - 5, s.label);
        // Each sample gets a picture of its own, so its drawing starts at 0, 0 and cannot spill
        // onto its neighbours.
        const PicturePtr canvas = Picture::New(s.w, s.h);
        ASSERT_TRUE(canvas);
        TavraStyleGraphics drawer(s.package);
        paintForPackage(drawer, canvas->Graphics(), s.w, s.h, s.package);
        painter.drawImage(s.x, s.y, canvas->Image());
    }
    painter.end();
    saveScreen(window, "style_samples_default.png");
    // The tool bar sample shows its gradient, not the flat fallback colour.
    EXPECT_NE(window.pixel(199 + 70, 92 + 10), window.pixel(199 + 70, 92 + 50));
}

TEST(StyleScreens, FileCellsPlainAndPickup) {
    StandardTheme theme;
    // Cells get their drawers from this factory until the scope ends. Being declared after the
    // theme, the hook is undone before the theme goes.
    ScopedHook<&CellStyleGraphics::SetDrawerFactory> scoped(
        [](const QString& package) -> std::unique_ptr<CellStyleGraphics> { return std::make_unique<TavraStyleGraphics>(package); });
    Sandbox box;
    // Writes a PNG of two colour bands and a disc over a file made in the sandbox. The lower band
    // takes h - h / 2, so an odd height leaves no bare row; at 640 x 480 the disc is 106 across at
    // 320, 80.
    auto photo = [&box](const QString& name, int w, int h, QColor sky, QColor ground) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, w, h / 2, sky);
        p.fillRect(0, h / 2, w, h - h / 2, ground);
        p.setBrush(QColor(250, 230, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(w / 2, h / 6, w / 6, w / 6);
        p.end();
        box.MakeFile(name);
        image.save(box.Path(name), "PNG");
    };
    // One wide, one tall and one square picture, so each way of fitting into the cell shows.
    photo(QStringLiteral("夕焼け.png"), 640, 480, QColor(230, 110, 60), QColor(60, 50, 40));
    photo(QStringLiteral("縦長の写真.png"), 300, 600, QColor(60, 140, 220), QColor(40, 130, 60));
    photo(QStringLiteral("海辺.png"), 500, 500, QColor(40, 170, 200), QColor(220, 200, 150));
    constexpr int kCellW = 128, kCellH = 140;
    const QStringList names = {QStringLiteral("夕焼け.png"), QStringLiteral("縦長の写真.png"), QStringLiteral("海辺.png")};
    // Two groups of three cells with a margin of 8 around them: 784 x 156.
    QImage sheet(int(names.size()) * kCellW * 2 + 16, kCellH + 16, QImage::Format_ARGB32);
    sheet.fill(QColor(255, 255, 255));
    QPainter painter(&sheet);
    // Runs on through both groups: plain cells start at 8, 136 and 264, pickup cells at 392, 520
    // and 648.
    int x = 8;
    for (const bool pickup : {false, true}) {
        for (int i = 0; i < names.size(); ++i) {
            TavraFile item(box.Item(names[i]));
            const std::shared_ptr<TavraFileView> cell = item.FileView();
            cell->ImgSize = 96;
            cell->ShouldDrawAsPickup = pickup;
            item.Preview(false);
            // The middle cell of each group is the selected one.
            item.SetSelect(i == 1);
            const PicturePtr p = cell->GetImgView(item, kCellW, kCellH);
            ASSERT_TRUE(p) << names[i].toStdString();
            painter.drawImage(x, 8, p->ToQImageWithAlpha());
            x += kCellW;
        }
    }
    painter.end();
    saveScreen(sheet, "file_cells_styled.png");
    // A pickup cell's name plate is warm, a plain one white.
    bool warm = false;
    // Searches the first pickup cell alone, columns 392 to 519, which is not selected. One pixel
    // of exactly this colour is enough and ends both loops.
    for (int px = 8 + kCellW * 3; px < 8 + kCellW * 4 && !warm; ++px)
        for (int py = 8; py < 8 + kCellH && !warm; ++py) warm = sheet.pixel(px, py) == qRgb(0xFF, 0xF4, 0xDC);
    EXPECT_TRUE(warm);
}

TEST(StyleScreens, ThemeMenu) {
    StandardTheme theme;
    MITheme menu;
    menu.Update();
    // The menu is never popped up here, so the signal is sent by hand to run whatever is connected
    // to it.
    emit menu.aboutToShow();
    // Polishing comes before sizing, as the style can change the size hint, and sizing before the
    // grab, which takes the widget at its current size.
    menu.ensurePolished();
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    saveScreen(image, "theme_menu.png");
    // Fatal, because the next line indexes the list and must not run on an empty one.
    ASSERT_GE(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions()[0]->isChecked());
}

}  // namespace
