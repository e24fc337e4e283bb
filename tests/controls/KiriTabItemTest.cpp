// The tab item: its hit areas, its drawing (fills, frame, close-box cross, icon fitting, the
// background cache) and the close-box click against its bar.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "TabBarFixture.h"
#include "controls/KiriTabItem.h"
#include "framework/Graphics.h"

namespace {

using Coodinates::sRect;

struct TabItemAreasCase {
    const char* name;
    int height;
    bool closeBox;
    sRect item, close, icon, title;
};

class KiriTabItemAreas : public ::testing::TestWithParam<TabItemAreasCase> {};

TEST_P(KiriTabItemAreas, FollowTheFieldValues) {
    const auto& c = GetParam();
    KiriTabItem item(nullptr);
    item.Height = c.height;
    item.HasCloseBox = c.closeBox;
    EXPECT_EQ(item.AreaItem(), c.item);
    EXPECT_EQ(item.AreaCloseBox(), c.close);
    EXPECT_EQ(item.AreaIcon(), c.icon);
    EXPECT_EQ(item.AreaTitle(), c.title);
}

// Across, the defaults run close box 2 to 14, icon 16 to 32 and title from 34, with gaps of 2.
// Without a close box, icon and title start 14 pixels further left and the title grows from 72 to
// 86, so it still ends at 106. At height 17 the 12-pixel boxes leave 5 spare rows, split as 3
// above the close box but 2 above the title.
INSTANTIATE_TEST_SUITE_P(
    Table, KiriTabItemAreas,
    ::testing::Values(TabItemAreasCase{"defaults", 20, true, {0, 0, 120, 20}, {2, 4, 12, 12}, {16, 2, 16, 16}, {34, 4, 72, 12}},
                      TabItemAreasCase{"noCloseBox", 20, false, {0, 0, 120, 20}, {0, 0, 0, 0}, {2, 2, 16, 16}, {20, 4, 86, 12}},
                      TabItemAreasCase{"height17", 17, true, {0, 0, 120, 17}, {2, 3, 12, 12}, {16, 0, 16, 16}, {34, 2, 72, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KiriTabItem, AreaAtPointsWithTheDefaults) {
    KiriTabItem item(nullptr);
    struct P {
        int x, y, area;
    };
    // The answers are 0 outside, 1 the item itself, 2 the close box, 3 the icon and 4 the title.
    // Far edges count: the close box reaches 2 + 12 = 14 and 4 + 12 = 16, so (14, 16) still hits
    // it, while x = 15 and x = 33 lie in the gaps.
    for (const P p : {P{14, 16, 2}, P{15, 10, 1}, P{33, 10, 1}, P{40, 10, 4}, P{120, 20, 1}, P{121, 10, 0}, P{2, 4, 2},
                      P{20, 10, 3}})
        EXPECT_EQ(item.AreaAt(p.x, p.y), p.area) << p.x << "," << p.y;
}

// The item drawn alone at (0, 0) into a white picture of its size.
QImage tabItemDrawn(KiriTabItem& item) {
    PicturePtr pic = Picture::New(item.Width, item.Height);
    item.PaintAt(pic->Graphics(), 0, 0);
    return pic->Image();
}

TEST(KiriTabItem, BackgroundFillsAndFrameLeaveTheBottomOpen) {
    for (bool selected : {false, true}) {
        KiriTabItem item(nullptr);
        // Without title and close box the sampled pixels show nothing but the background.
        item.Title.clear();
        item.HasCloseBox = false;
        item.IsSelected = selected;
        const QImage img = tabItemDrawn(item);
        const QRgb fill = selected ? 0xFFFFFF : 0xF0F0F0;
        EXPECT_EQ(Rgb(img, 60, 10), fill) << selected;
        EXPECT_EQ(Rgb(img, 60, 19), fill) << "no bottom line";
        EXPECT_EQ(Rgb(img, 60, 0), 0xAAAAAAu) << "top";
        EXPECT_EQ(Rgb(img, 0, 10), 0xAAAAAAu) << "left";
        EXPECT_EQ(Rgb(img, 119, 10), 0xAAAAAAu) << "right";
        EXPECT_EQ(Rgb(img, 0, 19), 0xAAAAAAu) << "left edge reaches the last row";
    }
}

// A title with descenders, in this system's fonts (whose ascent leaves room above for tall marks),
// is drawn whole: its ink about the tab's middle and clear of the open bottom edge, at every text
// size that fits the tab.
TEST(KiriTabItem, TheTitleIsCentredWithItsDescendersInside) {
    for (const int size : {10, 12, 14}) {
        SCOPED_TRACE(size);
        KiriTabItem item(nullptr);
        item.Title = QStringLiteral("gjpqy 漢字");
        item.HasCloseBox = false;
        item.IsSelected = true;
        item.TextSize = size;
        const QImage img = tabItemDrawn(item);
        // Rows holding the text's ink (pixels well darker than the fill), inside the frame's lines.
        int top = -1, bottom = -1;
        // Row 0 and the last column are left out as frame lines. The last row is kept in, because
        // ink there is what the check below has to catch.
        for (int y = 1; y < img.height(); ++y)
            for (int x = item.AreaTitle().Left; x < img.width() - 1; ++x)
                if (qGray(img.pixel(x, y)) < 160) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
        ASSERT_GE(top, 0) << "no text drawn";
        EXPECT_LT(bottom, img.height() - 1) << "the descenders reach the tab's bottom edge";
        EXPECT_NEAR((top + bottom) / 2.0, (img.height() - 1) / 2.0, 2.0);
    }
}

TEST(KiriTabItem, CloseBoxCrossTakesTheTextColourWhileHovered) {
    KiriTabItem item(nullptr);
    item.Title.clear();
    item.MouseEnter(8, 10);
    ASSERT_TRUE(item.IsCloseBoxFocused);
    QImage img = tabItemDrawn(item);
    // The cross fills 7 by 7 pixels, x 5 to 11 and y 7 to 13, about the hovered point (8, 10), the
    // middle of the close box.
    for (int i = 0; i <= 6; ++i) {
        EXPECT_EQ(Rgb(img, 5 + i, 7 + i), 0x333333u) << i;
        EXPECT_EQ(Rgb(img, 11 - i, 7 + i), 0x333333u) << i;
    }
    EXPECT_EQ(Rgb(img, 4, 7), 0xF0F0F0u);
    EXPECT_EQ(Rgb(img, 12, 14), 0xF0F0F0u);
    item.MouseMove(40, 10);
    EXPECT_FALSE(item.IsCloseBoxFocused);
    img = tabItemDrawn(item);
    EXPECT_EQ(Rgb(img, 5, 7), 0xAAAAAAu);
    item.MouseEnter(3, 5);
    // The exit point is still inside the close box; leaving the item clears the focus all the
    // same.
    item.MouseExit(3, 5);
    EXPECT_FALSE(item.IsCloseBoxFocused);
}

TEST(KiriTabItem, IconIsFittedToTheAreaWidthAndCentred) {
    struct IconCase {
        int w, h;
        QRect drawn;
    };
    // The icon is scaled up as well as down: 32 by 24 is halved to 16 by 12 and set (16 - 12) / 2
    // = 2 rows below the area's top at 2, hence 4. The 8 by 8 icon is doubled and fills the area.
    for (const IconCase c : {IconCase{32, 24, QRect(16, 4, 16, 12)}, IconCase{8, 8, QRect(16, 2, 16, 16)}}) {
        KiriTabItem item(nullptr);
        item.Title.clear();
        PicturePtr icon = Picture::New(c.w, c.h);
        icon->Graphics().SetForeColor(Color::FromUInt32(0x0000FF));
        icon->Graphics().FillRect(0, 0, c.w, c.h);
        item.SetIcon(icon);
        const QImage img = tabItemDrawn(item);
        QRect blue;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (Rgb(img, x, y) == 0x0000FFu) blue |= QRect(x, y, 1, 1);
        EXPECT_EQ(blue, c.drawn) << c.w << "x" << c.h;
    }
}

TEST(KiriTabItem, BackgroundIsCachedPerStateAndSize) {
    KiriTabItem item(nullptr);
    item.Title.clear();
    tabItemDrawn(item);
    tabItemDrawn(item);
    EXPECT_EQ(item.BackgroundBuilds(), 1);
    // The fill colour is not part of what the cache compares, so a new colour stays unseen until a
    // change of selection or size forces a rebuild.
    item.FillColor = Color::FromUInt32(0x102030);
    EXPECT_EQ(Rgb(tabItemDrawn(item), 60, 10), 0xF0F0F0u) << "the cached background stays";
    item.IsSelected = true;
    tabItemDrawn(item);
    EXPECT_EQ(item.BackgroundBuilds(), 2);
    item.IsSelected = false;
    item.Width = 100;
    EXPECT_EQ(Rgb(tabItemDrawn(item), 60, 10), 0x102030u) << "a new size rebuilds it";
    EXPECT_EQ(item.BackgroundBuilds(), 3);
}

TEST(KiriTabItem, PaintSkipsAnInvisibleItemAndPaintAtDrawsIt) {
    KiriTabItem item(nullptr);
    item.Visible = false;
    PicturePtr pic = Picture::New(130, 20);
    item.Paint(pic->Graphics());
    // x = 110 lies right of the title's end at 106 and left of the frame at 119, so this pixel
    // tells plain fill from an untouched picture.
    EXPECT_EQ(Rgb(pic->Image(), 110, 10), 0xFFFFFFu);
    item.PaintAt(pic->Graphics(), 0, 0);
    EXPECT_EQ(Rgb(pic->Image(), 110, 10), 0xF0F0F0u);
}

TEST(KiriTabItem, ItemsWithoutRoomDrawNothing) {
    PicturePtr pic = Picture::New(40, 20);
    // Such widths do occur when a very narrow bar shares out its room. The counter shows that the
    // item returns before it builds a background.
    for (int w : {0, -5}) {
        KiriTabItem item(nullptr);
        item.Width = w;
        item.PaintAt(pic->Graphics(), 0, 0);
        EXPECT_EQ(item.BackgroundBuilds(), 0);
    }
    KiriTabItem flat(nullptr);
    flat.Height = 0;
    flat.PaintAt(pic->Graphics(), 0, 0);
    EXPECT_EQ(flat.BackgroundBuilds(), 0);
    EXPECT_EQ(Rgb(pic->Image(), 10, 10), 0xFFFFFFu);
}

TEST(KiriTabItem, CloseBoxClickRemovesOnlyWhenReleasedOnIt) {
    TabBarWindow<> w;
    w.Fill(3);
    KiriTabItem* second = w.bar().GetTabArr()[1];
    QSignalSpy removed(second, &KiriTabItem::Removed);
    QSignalSpy barRemoved(&w.bar(), &KiriTabBar::TabRemoved);

    EXPECT_TRUE(second->MouseDown(8, 10));
    // The press on the close box is accepted, but removal waits for the release and needs it in
    // the close box too. The second round lets go at (10, 12), not the pressed pixel, which is
    // enough.
    second->MouseUp(40, 10);  // released on the title
    EXPECT_EQ(w.bar().TabCount(), 3);
    EXPECT_EQ(removed.count(), 0);

    EXPECT_TRUE(second->MouseDown(8, 10));
    second->MouseUp(10, 12);
    EXPECT_EQ(w.bar().TabCount(), 2);
    EXPECT_EQ(w.bar().IndexOf(second), -1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(barRemoved.count(), 1);
}

TEST(KiriTabItem, PressOnAnItemWhoseBarIsGoneAnswersFalse) {
    auto w = std::make_unique<TabBarWindow<>>();
    KiriTabItem orphan(&w->bar());
    // The item is on the stack, and Qt deletes children along with their parent, so it has to be
    // detached before the window goes.
    orphan.setParent(nullptr);
    w.reset();
    EXPECT_EQ(orphan.Parent(), nullptr);
    EXPECT_FALSE(orphan.MouseDown(8, 10));
    orphan.MouseUp(8, 10);  // nothing to remove from: no crash, no effect
}

}  // namespace
