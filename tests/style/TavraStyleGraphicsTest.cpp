// Style drawing: pens and colours left on the graphics, fills by pattern or colour, the pattern
// picture kept per size and style, pictures by name.
#include <gtest/gtest.h>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"
#include "ThemeSandbox.h"

namespace {

// Draws through TavraStyleGraphics objects on a small canvas, then reads back pixels and the pen,
// font and colour left on the graphics. SetUp writes two themes that differ in their pattern's
// background alone and loads A; the loaded style is state shared by the drawers, so a test can
// switch themes beneath a drawer that already exists. The package given to a drawer picks which
// group of properties it obeys.
class StyleDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& theme : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QString path = ThemeSandbox::ThemePath(QStringLiteral("shipped"), theme);
            const QString fill = theme == QLatin1String("A") ? QStringLiteral("&c102030") : QStringLiteral("&c405060");
            // The patt package sets a pattern and a red fill colour together, so a pixel in the
            // pattern's background colour shows that the pattern wins over the colour.
            box.MakeTheme(QStringLiteral("shipped"), theme,
                          {QStringLiteral("test.draw.zero.*lineWidth=[0]"), QStringLiteral("test.draw.zero.*lineColor=[&c0000FF]"),
                           QStringLiteral("test.draw.wide.*lineWidth=[3]"), QStringLiteral("test.draw.wide.*lineColor=[&c00FF00]"),
                           QStringLiteral("test.draw.patt.*fillPatt=[bg]"), QStringLiteral("test.draw.patt.*fillColor=[&cFF0000]"),
                           QStringLiteral("test.draw.text.*textFont=[Noto Sans CJK JP]"),
                           QStringLiteral("test.draw.text.*textSize=[17]"), QStringLiteral("test.draw.text.*textColor=[&c112233]"),
                           QStringLiteral("test.draw.pic.*mark=[mark.png]")});
            box.MakeFile(path + QStringLiteral("/bg/patt.ppref"),
                         ThemeSandbox::Document(QStringLiteral("Class:ImagePatt"), 100,
                                                {QStringLiteral("ColorBackground=[") + fill + QLatin1Char(']')}));
            // One flat colour, so the picture can be stretched and an inner pixel still reads 200,
            // 100, 50, which is C86432.
            box.MakePng(path + QStringLiteral("/mark.png"), 4, 4, qRgb(200, 100, 50));
        }
        ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
        canvas = Picture::New(120, 40);
        ASSERT_TRUE(canvas);
    }

    Graphics& g() { return canvas->Graphics(); }
    // The mask drops the alpha byte that QImage::pixel returns, so results compare with plain
    // 0xRRGGBB numbers.
    QRgb pixel(int x, int y) const { return canvas->Image().pixel(x, y) & 0xFFFFFF; }

    ThemeSandbox box;
    PicturePtr canvas;
};

TEST_F(StyleDrawingTest, LineWidthZeroDrawsNothingButSetsTheColour) {
    TavraStyleGraphics drawer(QStringLiteral("test.draw.zero"));
    drawer.DrawLine(g(), 0, 5, 50, 5);
    drawer.DrawRect(g(), 0, 0, 20, 20);
    // Row 5 lies on the line and (0, 0) on the frame's corner, so both would have changed with any
    // visible pen.
    EXPECT_EQ(pixel(10, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(g().ForeColor(), RGB(0, 0, 255));
}

TEST_F(StyleDrawingTest, LineWidthThreeSetsThePen) {
    TavraStyleGraphics drawer(QStringLiteral("test.draw.wide"));
    drawer.DrawRect(g(), 0, 0, 20, 20);
    EXPECT_EQ(g().PenWidth(), 3);
    EXPECT_EQ(g().PenHeight(), 3);
    // A pen of 3 grows inwards from the edge: columns 0 to 2 are painted and column 3 is the first
    // left white. Row 10 keeps clear of the top and bottom edges.
    EXPECT_EQ(pixel(2, 10), 0x00FF00u);
    EXPECT_EQ(pixel(3, 10), 0xFFFFFFu);
}

TEST_F(StyleDrawingTest, WithoutAStyleTheGraphicsStateDraws) {
    TavraStyleGraphics drawer{QString()};
    // An empty package name gives no style object, so the fill below uses the colour already set
    // on the graphics, and a picture name has nowhere to be looked up.
    EXPECT_EQ(drawer.Style(), nullptr);
    g().SetForeColor(RGB(9, 8, 7));
    drawer.FillRect(g(), 0, 0, 10, 10);
    EXPECT_EQ(pixel(5, 5), qRgb(9, 8, 7) & 0xFFFFFFu);
    EXPECT_FALSE(drawer.DrawPicture(g(), QStringLiteral("mark"), 0, 0, 4, 4, 0, 0, 4, 4));
}

TEST_F(StyleDrawingTest, PatternFillIsKeptPerSizeAndRebuiltAfterASwitch) {
    TavraStyleGraphics drawer(QStringLiteral("test.draw.patt"));
    drawer.FillRect(g(), 0, 0, 100, 20);
    drawer.FillRect(g(), 0, 0, 100, 20);
    // The second fill has the size of the first and reuses its picture.
    EXPECT_EQ(drawer.PattImgBuildCount(), 1);
    EXPECT_EQ(pixel(50, 10), 0x102030u);

    TavraStyleGraphics other(QStringLiteral("test.draw.patt"));
    other.FillRect(g(), 0, 0, 100, 20);
    other.FillRect(g(), 0, 0, 80, 20);
    other.FillRect(g(), 0, 0, 100, 20);
    // The drawer shares nothing with the first one, so its own first fill builds. Width 80 then
    // replaces the kept picture, and going back to 100 builds again: three in all, where keeping
    // both sizes would give two.
    EXPECT_EQ(other.PattImgBuildCount(), 3);

    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("B")));
    // The size is that of this drawer's last fill, so the change of style alone must cause the
    // second build.
    drawer.FillRect(g(), 0, 0, 100, 20);
    EXPECT_EQ(drawer.PattImgBuildCount(), 2);
    EXPECT_EQ(pixel(50, 10), 0x405060u);
}

TEST_F(StyleDrawingTest, ColourFillWithoutPattern) {
    TavraStyleGraphics drawer(QStringLiteral("test.draw.wide"));
    drawer.FillRect(g(), 0, 0, 10, 10);
    // The wide package sets neither a pattern nor a fill colour, so the built-in grey is used.
    EXPECT_EQ(pixel(5, 5), 0xEEEEEEu);
    EXPECT_EQ(g().ForeColor(), RGB(0xEE, 0xEE, 0xEE));
}

TEST_F(StyleDrawingTest, StringAndPictureUseTheStyle) {
    TavraStyleGraphics text(QStringLiteral("test.draw.text"));
    text.DrawString(g(), QStringLiteral("写真"), 2, 30, 0, false);
    EXPECT_EQ(g().TextSize(), 17);
    EXPECT_EQ(g().TextFont(), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(g().ForeColor(), RGB(0x11, 0x22, 0x33));

    TavraStyleGraphics pictures(QStringLiteral("test.draw.pic"));
    // A colour unlike any in the theme, so the last check can tell that neither the drawn picture
    // nor the missing one touched it.
    g().SetForeColor(RGB(1, 2, 3));
    // The 4 by 4 source is stretched to 8 by 8 at (60, 0), which puts (63, 3) inside it.
    EXPECT_TRUE(pictures.DrawPicture(g(), QStringLiteral("mark"), 60, 0, 8, 8, 0, 0, 4, 4));
    EXPECT_EQ(pixel(63, 3), 0xC86432u);
    EXPECT_FALSE(pictures.DrawPicture(g(), QStringLiteral("nothing"), 80, 0, 8, 8, 0, 0, 4, 4));
    EXPECT_EQ(pixel(83, 3), 0xFFFFFFu);
    EXPECT_EQ(g().ForeColor(), RGB(1, 2, 3));
}

}  // namespace
