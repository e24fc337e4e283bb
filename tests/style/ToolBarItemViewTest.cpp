// One tool bar item: its width, its metrics, its three picture forms and its refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>

#include "framework/Graphics.h"
#include "model/TavraFile.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"
#include "style/ToolBarItemView.h"
#include "support/SyslogLines.h"
#include "ToolBarFixture.h"

namespace {

// Checks a single tool bar item with no ToolBarDB behind it, from numbers to pixels. The static
// helpers are tried first with plain values: the measured name gives the width, and the width with
// the icon and font sizes gives the layout. Items made by ItemFor over sandbox targets are then
// drawn through the shared m_drawer, and their pixels are compared with that layout and with the
// theme's colours. Width, IsSelected and Visible are set directly on an item before a picture is
// requested, because each picture is drawn from the state at that moment.
class ToolBarItemViewTest : public ::testing::Test, public ToolBarSandbox {
protected:
    ToolBarItemPtr ItemFor(const FolderItem& target) {
        // The alias path is only named here, never created on disk, and each item gets the same
        // one. That is enough because these tests read nothing back from the bar folder.
        return ToolBarItemView::Make(TavraFile::New(target), Item(QStringLiteral("bar/000x.alias")));
    }
    TavraStyleGraphics m_drawer{QString::fromLatin1(ToolBarStore::kStylePackage)};
};

TEST_F(ToolBarItemViewTest, WidthFollowsTheMeasuredNameBetween48And96) {
    // The fraction is dropped and the result held within 48 to 96: 70.6 gives 70, 96.9 gives 96,
    // while 0 and 30 are raised to 48.
    const struct {
        double measured;
        int32_t width;
    } cases[] = {{30, 48}, {200, 96}, {70.6, 70}, {48, 48}, {96.9, 96}, {0, 48}};
    for (const auto& c : cases) EXPECT_EQ(ToolBarItemView::WidthForMeasure(c.measured), c.width) << c.measured;

    // Made items measure their names in the font a new picture starts with.
    const ToolBarItemPtr shortName = ItemFor(Target(QStringLiteral("a")));
    const ToolBarItemPtr longName = ItemFor(Target(QStringLiteral("a rather long folder name for a tool bar")));
    ASSERT_TRUE(shortName && longName);
    EXPECT_EQ(shortName->Width, 48);
    EXPECT_EQ(longName->Width, 96);
    // The expected advance is taken from a fresh picture's own font, so the check does not depend
    // on which fonts the machine has. MeasuredNameWidth keeps the unlimited value even though
    // Width stops at 96.
    const QFontMetricsF metrics(Picture::New(1, 1)->Graphics().Font());
    EXPECT_DOUBLE_EQ(longName->MeasuredNameWidth(), metrics.horizontalAdvance(QStringLiteral("a rather long folder name for a tool bar")));
    EXPECT_EQ(shortName->Height, 52);
    EXPECT_EQ(shortName->Left, 0);
    EXPECT_TRUE(shortName->Visible);
    EXPECT_FALSE(shortName->IsSelected);
    ASSERT_TRUE(shortName->Icon());
    EXPECT_EQ(shortName->Icon()->Width(), 32);
}

TEST_F(ToolBarItemViewTest, MetricsPlaceIconMarkAndName) {
    // Icon and name are centred with the half pixel dropped: (61 - 32) / 2 gives 14 and (61 - 30)
    // / 2 gives 15. The mark starts 2 left of the icon. The baseline is icon top 4 + icon height +
    // a gap of 3 + ascent, so 39 + ascent with a 32-pixel icon and 7 + ascent without one. It may
    // not pass 52 - descent: ascent 13 with descent 4 would give 52 and is raised to 48.
    const struct {
        int32_t width, iconW, iconH, textW, ascent, descent;
        int32_t iconLeft, markLeft, textLeft, baseline;
    } cases[] = {
        {60, 32, 32, 20, 11, 0, 14, 12, 20, 39 + 11},
        {60, 0, 0, 20, 11, 0, 30, 28, 20, 11 + 7},   // no icon: the name moves up
        {48, 32, 32, 100, 13, 0, 8, 6, 0, 39 + 13},  // a name wider than the item starts at its left edge
        {61, 32, 32, 30, 10, 0, 14, 12, 15, 49},
        {60, 32, 32, 20, 10, 3, 14, 12, 20, 49},      // its descent fits under the icon
        {60, 32, 32, 20, 13, 4, 14, 12, 20, 52 - 4},  // a tall font: raised so its descent stays inside
    };
    for (const auto& c : cases) {
        const ToolBarItemView::Metrics m =
            ToolBarItemView::MetricsFor(c.width, c.iconW, c.iconH, c.textW, c.ascent, c.descent);
        EXPECT_EQ(m.iconLeft, c.iconLeft) << c.width;
        EXPECT_EQ(m.iconTop, 4);
        EXPECT_EQ(m.markLeft, c.markLeft) << c.width;
        EXPECT_EQ(m.markTop, 2);
        EXPECT_EQ(m.markSize, 36);
        EXPECT_EQ(m.textLeft, c.textLeft) << c.width;
        EXPECT_EQ(m.baseline, c.baseline) << c.width;
    }
}

TEST_F(ToolBarItemViewTest, SelectionMarkSpans12To47By2To37InA60WideItem) {
    const ToolBarItemPtr item = ItemFor(Target(QStringLiteral("Pics")));
    ASSERT_TRUE(item);
    // Fixes the width whatever the name measures, since the pixel columns below hold for 60 only:
    // the mark covers 12 to 12 + 36 - 1 = 47, and rows 2 to 37.
    item->Width = 60;
    // Read from the same style package that m_drawer uses, so the expected colour follows the
    // theme.
    const Color select = TavraStyle::StyleForPackage(QString::fromLatin1(ToolBarStore::kStylePackage))
                             ->PropColor(QStringLiteral("selectColor"));
    // The same item is drawn both ways, which shows that the inner points take the colour from the
    // mark and not from the icon or background.
    for (const bool selected : {true, false}) {
        item->IsSelected = selected;
        const PicturePtr picture = item->GetImg(m_drawer);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->Width(), 60);
        ASSERT_EQ(picture->Height(), 52);
        const QImage image = picture->Image();
        // Inside the mark, outside the 32-pixel icon at (14, 4).
        for (const QPoint p : {QPoint(12, 20), QPoint(13, 20), QPoint(46, 20), QPoint(47, 20), QPoint(30, 2),
                               QPoint(30, 3), QPoint(30, 36), QPoint(30, 37)})
            EXPECT_EQ(ToolBarSameColour(ToolBarPixel(image, p.x(), p.y()), select), selected)
                << p.x() << "," << p.y() << " selected " << selected;
        // One pixel beyond each side of the mark; these must stay free of the colour in both
        // states.
        for (const QPoint p : {QPoint(11, 20), QPoint(48, 20), QPoint(30, 1), QPoint(30, 38)})
            EXPECT_FALSE(ToolBarSameColour(ToolBarPixel(image, p.x(), p.y()), select)) << p.x() << "," << p.y();
    }
}

TEST_F(ToolBarItemViewTest, HiddenItemDrawsNothingButStillGivesItsDragPicture) {
    const ToolBarItemPtr item = ItemFor(Target(QStringLiteral("Hidden")));
    ASSERT_TRUE(item);
    item->Visible = false;
    const PicturePtr blank = item->GetImg(m_drawer);
    ASSERT_TRUE(blank);
    // QImage equality also compares size and format, so the blank picture must be opaque white in
    // ARGB32 throughout.
    QImage white(blank->Width(), blank->Height(), QImage::Format_ARGB32);
    white.fill(Qt::white);
    EXPECT_EQ(blank->Image(), white);

    // DrawImg paints into a caller's picture, so a hidden item must leave that picture as it was
    // when new.
    const PicturePtr target = Picture::New(80, 60);
    item->DrawImg(m_drawer, target->Graphics(), 0, 0);
    QImage untouched(80, 60, QImage::Format_ARGB32);
    untouched.fill(Qt::white);
    EXPECT_EQ(target->Image(), untouched);

    // Dragging hides the item on the bar while the drag window still shows it, so this picture
    // must ignore Visible.
    const PicturePtr drag = item->GetImgDraging();
    ASSERT_TRUE(drag);
    // White under a half-black veil, and the name in white over it.
    EXPECT_NEAR(ToolBarPixel(drag->Image(), 0, 0).Red, 128, 3);
    EXPECT_NEAR(ToolBarPixel(drag->Image(), drag->Width() - 1, drag->Height() - 1).Red, 128, 3);
    // Under the veil even white drops to about 128, so a value above 220 in the name's rows can
    // come only from text drawn after the veil.
    int brightest = 0;
    for (int y = 40; y < drag->Height(); ++y)
        for (int x = 0; x < drag->Width(); ++x) brightest = std::max(brightest, int(ToolBarPixel(drag->Image(), x, y).Red));
    EXPECT_GT(brightest, 220);
    EXPECT_EQ(item->GetItemDisactive(), nullptr);
}

TEST_F(ToolBarItemViewTest, DragPictureOfAnItemWithTheStandardTheme) {
    const ToolBarItemPtr item = ItemFor(Target(QStringLiteral("Desktop")));
    ASSERT_TRUE(item);
    const PicturePtr drag = item->GetImgDraging();
    ASSERT_TRUE(drag);
    // QImage::save does not create folders, so the path has to exist first.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(drag->Image().save(QStringLiteral(TAVRA_SCREENS_DIR "/toolbar_item_drag.png")));
    const PicturePtr plain = item->GetImg(m_drawer);
    EXPECT_TRUE(plain->Image().save(QStringLiteral(TAVRA_SCREENS_DIR "/toolbar_item.png")));
    // The veil darkens everything the plain picture shows.
    EXPECT_LT(ToolBarPixel(drag->Image(), 2, 2).Red, ToolBarPixel(plain->Image(), 2, 2).Red);
}

TEST_F(ToolBarItemViewTest, ItemWithoutTargetIsRefusedAndAnEmptyTargetIsNeverNull) {
    SyslogLines log;
    const FolderItem file = Item(QStringLiteral("bar/000none.alias"));
    EXPECT_EQ(ToolBarItemView::Make(nullptr, file), nullptr);
    EXPECT_TRUE(log.Has(QStringLiteral("sender=ToolBarItemView,msg=ツールバー項目が見つかりません@") + file.AbsolutePath()));

    // Made directly without a target, the item answers an empty file item and logs each time.
    ToolBarItemView bare(nullptr, file);
    // Drops the lines logged so far, so the next match can come only from GetTvFItem.
    log.Clear();
    const TavraFilePtr empty = bare.GetTvFItem();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GetFolderItem().IsNull());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=ToolBarItemView,msg=ツールバー項目が見つかりません")));
    const PicturePtr blank = bare.GetImgDraging();
    ASSERT_TRUE(blank);
    EXPECT_EQ(ToolBarPixel(blank->Image(), 0, 0).Red, 255) << "no target: a blank picture";
    // The alias file stays known even when there is no target.
    EXPECT_EQ(bare.GetAliasFolderItem(), file);
}

}  // namespace
