// The two separators of the folder window with the standard theme, placed as the window lays
// them out (the side bar's bar between tree and preview, the side bar's edge beside the main
// panel, a picture view with a row of overlay buttons): saved as build/screens/folder-separators.png.
#include "folderwindow/FolderViewerSep.h"

#include <QDir>
#include <QPainter>

#include <memory>

#include <gtest/gtest.h>

#include "controls/KiriImgView.h"
#include "framework/Picture.h"
#include "panels/KiriImgViewButtonLine.h"
#include "style/ThemeSandbox.h"

namespace {

// Stands for a pane: a flat colour with a frame, so the bars are seen between panes.
class PaneStandIn : public QWidget {
public:
    PaneStandIn(QColor colour, QWidget* parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

TEST(FolderViewerSepScreen, SideBarAndSideSeparatorsWithTheStandardTheme) {
    StandardTheme theme;
    QWidget window;
    window.resize(520, 392);
    const QColor sideTint(0xEE, 0xF2, 0xF7);
    auto* tree = new PaneStandIn(sideTint, &window);
    tree->setGeometry(0, 0, 127, 240);
    auto* sidebarSep = new FolderViewerSep(&window);
    sidebarSep->setGeometry(0, 240, 127, 12);
    auto* preview = new PaneStandIn(QColor(0xE4, 0xE4, 0xE4), &window);
    preview->setGeometry(0, 252, 127, 140);
    auto* sideSep = new FolderViewerSep(&window);
    sideSep->setGeometry(127, 0, 12, 392);
    auto* panel = new KiriImgView(&window);
    panel->setGeometry(139, 0, 381, 392);
    QImage photo(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(60 + x / 5, 110 + y / 6, 160));
    panel->SetImage(Picture::FromQImage(photo));
    panel->SetScalAuto(1);
    window.show();

    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture view's button row, drawn over the view's part of the window as the view would.
    KiriImgViewButtonLine row;
    for (const QString& caption : {QStringLiteral("▲"), QStringLiteral("▼"), QStringLiteral("コピー")})
        row.Buttons.push_back(std::make_shared<KiriImgViewButton>(caption, nullptr, QString(), 12));
    row.Align = 1;
    const QImage before = shot.copy();
    PicturePtr viewPart = Picture::FromQImage(shot.copy(panel->geometry()));
    ASSERT_TRUE(viewPart);
    row.DrawButtons(panel, &viewPart->Graphics());
    {
        QPainter onShot(&shot);
        onShot.drawImage(panel->geometry().topLeft(), viewPart->Image());
    }
    // The plates lie in the top right corner of the view, nowhere else.
    auto changed = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += shot.pixel(x, y) != before.pixel(x, y);
        return n;
    };
    EXPECT_GT(changed(QRect(139 + 381 - 200, 0, 200, 60)), 500);
    EXPECT_EQ(changed(QRect(0, 60, 520, 332)), 0);
    // The standard theme's face and edges, in both bars where the layout puts them.
    const QRgb face = qRgb(0xE6, 0xE6, 0xE6), line = qRgb(0xA8, 0xA8, 0xA8);
    EXPECT_EQ(shot.pixel(127, 100), line);
    EXPECT_EQ(shot.pixel(130, 100), face);
    EXPECT_EQ(shot.pixel(138, 100), line);
    EXPECT_EQ(shot.pixel(127 + 3 + 2, 193 + 2), line);
    EXPECT_EQ(shot.pixel(50, 240), line);
    EXPECT_EQ(shot.pixel(50, 245), face);
    EXPECT_EQ(shot.pixel(50, 251), line);
    EXPECT_EQ(shot.pixel(60 + 3, 240 + 3 + 2), line);

    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(shot.save(screens + QStringLiteral("/folder-separators.png")));
}

}  // namespace
