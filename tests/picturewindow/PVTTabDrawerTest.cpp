// The strip's tab drawer: hit tests, the tab picture at both heights (icon, lines, mask), its
// cache and when the tab and the icon are drawn again, the copy the strip paints, and what a
// drawer keeps.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PVTTestFiles.h"
#include "framework/Graphics.h"
#include "model/ProjectPictures.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTTabDrawer.h"
#include "picturewindow/StackablePicture.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "support/ScopedReset.h"

namespace {

class PVTTabDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPicMng::InitCPicMngAt(box.Root());
        ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
    }
    void TearDown() override {
        CPicMng::InitCPicMngAt(FolderItem());
    }
    PVTItemPtr Item(const QString& name, int w = 8, int h = 6, QColor colour = QColor(200, 40, 40)) {
        return std::make_shared<PVTItem>(MakePictureFile(box, name, w, h, colour), nullptr);
    }

    Sandbox box;
    PVTTabDrawer drawer;
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

TEST_F(PVTTabDrawerTest, HitTestAreas) {
    struct Case {
        int x, y, area;
    };
    const std::vector<Case> cases = {{3, 3, 1},   {18, 18, 1}, {2, 10, 0},  {19, 10, 0}, {10, 19, 0},
                                     {21, 3, 2},  {52, 34, 2}, {53, 10, 0}, {30, 35, 0}, {20, 10, 0},
                                     {10, 2, 0},  {21, 2, 0}};
    for (const Case& c : cases) EXPECT_EQ(PVTTabDrawer::GetAriaAtPoint(c.x, c.y), c.area) << c.x << "," << c.y;
    EXPECT_EQ(PVTTabDrawer::kAreaCloseBox, 1);
    EXPECT_EQ(PVTTabDrawer::kAreaIcon, 2);
    EXPECT_EQ(PVTTabDrawer::kAreaNone, 0);
}

TEST_F(PVTTabDrawerTest, TabPictureSizesIconAndLineRule) {
    const PVTItemPtr item = Item(QStringLiteral("tab.png"), 30, 30, QColor(10, 120, 230));
    // The line rule is measured with the tab's own font, as the drawer measures it.
    PicturePtr probe = Picture::New(10, 10);
    probe->Graphics().SetTextSize(10);
    const int lineHeight = probe->Graphics().TextHeight();

    struct Case {
        int32_t tabSize;
        int height;
        int icon;
    };
    for (const Case& c : {Case{0, 36, 32}, Case{1, 20, 16}}) {
        SCOPED_TRACE(c.tabSize);
        PVTPref::SetTabSize(c.tabSize);
        EXPECT_EQ(PVTTabDrawer::TabHeight(), c.height);
        item->SetItemInfo(QString());
        const PicturePtr plain = drawer.Draw(item, false);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->Width(), 150);
        EXPECT_EQ(plain->Height(), c.height);
        EXPECT_TRUE(plain->HasMask());
        // The icon square at (21, 2): the picture fills it inside its grey frame.
        EXPECT_EQ(plain->Image().pixelColor(21 + c.icon / 2, 2 + c.icon / 2), QColor(10, 120, 230));
        // Outside the tab's rounded corner the mask lets nothing through.
        EXPECT_EQ(qGray(plain->Mask(false)->Image().pixel(0, 0)), 255);
        EXPECT_EQ(qGray(plain->Mask(false)->Image().pixel(75, c.height - 1)), 0);

        const QImage withoutInfo = plain->Image().copy();
        item->SetItemInfo(QStringLiteral("処理中：50%"));
        const QImage withInfo = drawer.Draw(item, false)->Image().copy();
        const bool twoLines = 2 * lineHeight + 4 < c.height;
        EXPECT_EQ(withInfo != withoutInfo, twoLines) << "line height " << lineHeight;
    }
    EXPECT_TRUE(2 * lineHeight + 4 >= 20);
}

TEST_F(PVTTabDrawerTest, TheIconIsThePictureFittedAndCentredInAGreyFrame) {
    // 40 x 20 gives 32 x 16 at y 8.
    const PVTItemPtr item = Item(QStringLiteral("a.png"), 40, 20);
    const PicturePtr icon = drawer.Icon(item);
    ASSERT_TRUE(icon);
    const QImage& image = icon->Image();
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixelColor(16, 16), QColor(200, 40, 40));
    EXPECT_EQ(image.pixelColor(16, 4), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 10), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(31, 31), QColor(128, 128, 128));
    EXPECT_EQ(drawer.Icon(item), icon) << "kept";

    // An item with no picture: no icon, and its tab keeps the background in the icon square.
    const auto empty = std::make_shared<PVTItem>(FolderItem(), nullptr);
    EXPECT_EQ(drawer.Icon(empty), nullptr);
    const PicturePtr tab = drawer.Draw(empty, false);
    ASSERT_TRUE(tab);
    const PicturePtr bare = PVTTabDrawer::ComposeTab(false, tab->Height(), empty->Name(), QString(), nullptr);
    EXPECT_EQ(tab->Image(), bare->Image());
    EXPECT_EQ(drawer.Draw(nullptr, true), nullptr);
    EXPECT_EQ(drawer.StripImage(nullptr, true), nullptr);
}

TEST_F(PVTTabDrawerTest, TheTabPictureIsCachedUntilSomethingShownChanges) {
    const PVTItemPtr item = Item(QStringLiteral("c.png"));
    const PicturePtr selected = drawer.Draw(item, true);
    EXPECT_EQ(drawer.Draw(item, true), selected);
    const PicturePtr normal = drawer.Draw(item, false);
    EXPECT_NE(normal, selected);
    EXPECT_EQ(drawer.Draw(item, false), normal);

    item->SetItemInfo(QString());  // the same text
    EXPECT_EQ(drawer.Draw(item, false), normal);
    item->SetItemInfo(QStringLiteral("640 x 480"));
    const PicturePtr info = drawer.Draw(item, false);
    EXPECT_NE(info, normal);

    PVTPref::SetTabSize(1);
    const PicturePtr small = drawer.Draw(item, false);
    EXPECT_NE(small, info);
    EXPECT_EQ(small->Height(), 20);

    item->UpdateTabImg();
    EXPECT_NE(drawer.Draw(item, false), small);
}

// The icon shows the picture of its last making: an edit that has not yet rebuilt the tab leaves
// it; the rebuild (UpdateTabImg) makes it again from the new picture. A new text redraws the tab
// with the same icon.
TEST_F(PVTTabDrawerTest, TheIconFollowsThePictureWhenTheItemRebuildsItsTab) {
    const PVTItemPtr item = Item(QStringLiteral("e.png"), 16, 16, QColor(200, 40, 40));
    const PicturePtr first = drawer.Icon(item);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Image().pixelColor(16, 16), QColor(200, 40, 40));

    const StackablePicturePtr stack = item->PictureStack();
    stack->Save();
    stack->ChangePicture(MakePicture(16, 16, QColor(20, 160, 20)));
    item->SetItemInfo(QStringLiteral("16 x 16"));
    (void)drawer.Draw(item, false);
    EXPECT_EQ(drawer.Icon(item), first) << "a new text keeps the icon";

    item->UpdateTabImg();
    const PicturePtr second = drawer.Icon(item);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Image().pixelColor(16, 16), QColor(20, 160, 20));
    EXPECT_EQ(drawer.Draw(item, false)->Image().pixelColor(21 + 16, 2 + 16), QColor(20, 160, 20));
}

TEST_F(PVTTabDrawerTest, TheStripsCopyIsTheTabWithItsShape) {
    const PVTItemPtr item = Item(QStringLiteral("s.png"), 30, 30, QColor(10, 120, 230));
    const QImage* image = drawer.StripImage(item, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
    const QImage expected =
        drawer.Draw(item, true)->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(*image, expected);
    EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0) << "the rounded corner is clear";
    EXPECT_EQ(drawer.StripImage(item, true), image) << "kept while the tab is";
    // Drawn again for the other state, the copy follows.
    const QImage* normal = drawer.StripImage(item, false);
    ASSERT_TRUE(normal);
    EXPECT_EQ(*normal, drawer.Draw(item, false)->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Each drawer keeps its own tabs; KeepOnly lets the others go, so a tab that comes back is drawn
// anew, and a gone item leaves nothing behind.
TEST_F(PVTTabDrawerTest, ADrawerKeepsOnlyTheTabsItIsToldTo) {
    const PVTItemPtr a = Item(QStringLiteral("a.png"));
    const PVTItemPtr b = Item(QStringLiteral("b.png"));
    const PicturePtr tabA = drawer.Draw(a, false);
    const PicturePtr tabB = drawer.Draw(b, false);
    PVTTabDrawer other;
    EXPECT_NE(other.Draw(a, false), tabA) << "another strip draws its own";

    drawer.KeepOnly({a});
    EXPECT_EQ(drawer.Draw(a, false), tabA);
    EXPECT_NE(drawer.Draw(b, false), tabB);

    drawer.Clear();
    EXPECT_NE(drawer.Draw(a, false), tabA);
    // What it lets go of, it holds no more.
    const std::weak_ptr<Picture> kept = drawer.Draw(b, false);
    EXPECT_FALSE(kept.expired());
    drawer.KeepOnly({a});
    EXPECT_TRUE(kept.expired());
}

}  // namespace
