// The picture window's tab pictures: the project pictures they are made of, and the tabs drawn
// from them at both heights, normal and selected (rendered into the screens folder for review).
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "model/ProjectPictures.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTTabDrawer.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTTestFiles.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "support/ScopedReset.h"

namespace {

class PVTPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
        CPicMng::InitCPicMngAt(box.Root());
    }
    void TearDown() override {
        CPicMng::InitCPicMngAt(FolderItem());
    }
    Sandbox box;
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

TEST_F(PVTPicturesTest, TabPiecesCoverTheTabAndTheMaskShapesIt) {
    const PicturePtr normal = ProjectPictures::PVTPicTabNormal();
    const PicturePtr selected = ProjectPictures::PVTPicTabSelected();
    const PicturePtr mask = ProjectPictures::PVTPicTabMask();
    const PicturePtr shadow = ProjectPictures::PVTPicShadow();
    ASSERT_TRUE(normal && selected && mask && shadow);
    for (const PicturePtr& p : {normal, selected, mask}) {
        EXPECT_EQ(p->Width(), 150);
        EXPECT_EQ(p->Height(), 36);
    }
    EXPECT_EQ(shadow->Height(), 36);
    // White (clear) outside the rounded top corners, black over the body and along both short
    // heights' bottom rows.
    const QImage& m = mask->Image();
    EXPECT_EQ(qGray(m.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(m.pixel(149, 0)), 255);
    for (int y : {19, 35})
        for (int x : {1, 75, 148}) EXPECT_EQ(qGray(m.pixel(x, y)), 0) << x << "," << y;
    // The selected tab stands out from the others.
    EXPECT_GT(qGray(selected->Image().pixel(75, 10)), qGray(normal->Image().pixel(75, 10)));
}

TEST_F(PVTPicturesTest, RenderTheTabsAtBothHeights) {
    const auto item = std::make_shared<PVTItem>(MakePictureFile(box, "IMG_0042.jpg.png", 60, 40, QColor(40, 110, 200)), nullptr);
    item->SetItemInfo(QStringLiteral("60 x 40"));
    PVTTabDrawer drawer;
    QImage sheet(2 * 150 + 30, 36 + 20 + 30, QImage::Format_ARGB32);
    sheet.fill(QColor(180, 180, 180));
    QPainter painter(&sheet);
    int y = 10;
    for (int32_t size : {0, 1}) {
        PVTPref::SetTabSize(size);
        int x = 10;
        for (bool sel : {false, true}) {
            const PicturePtr tab = drawer.Draw(item, sel);
            ASSERT_TRUE(tab);
            EXPECT_EQ(tab->Height(), size == 0 ? 36 : 20);
            painter.drawImage(x, y, tab->ToQImageWithAlpha());
            x += 150 + 10;
        }
        y += 36 + 10;
    }
    painter.end();
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(sheet.save(QStringLiteral(TAVRA_SCREENS_DIR "/picture_tabs.png")));
}

}  // namespace
