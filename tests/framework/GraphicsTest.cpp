/*
 * Checks drawing by reading back pixels: a test draws on a small white picture, collects the
 * pixels that changed and compares them with a set computed from a simple rule, so a failure shows
 * a wrong, missing or surplus pixel. Where blending or scaling makes such a rule impractical, the
 * reference is the same operation done by QPainter, or a bound on where ink may fall. Pictures
 * keep one drawing object with its colour, pen and font, so settings made earlier in a test apply
 * to its later calls. Masks use 0 for opaque and 255 for transparent.
 */
#include "framework/Graphics.h"
#include "framework/Picture.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {
using Pixels = std::set<std::pair<int, int>>;
// Compared as a full ARGB value, so a white pixel that lost its opacity would count as ink too.
constexpr QRgb kWhite = 0xFFFFFFFFu;

// Every pixel that is not white.
Pixels inked(const Picture& p) {
    Pixels out;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            if (p.Image().pixel(x, y) != kWhite) out.insert({x, y});
    return out;
}

// Only points of the w x h canvas are asked about, so a rule may describe a shape that runs past
// the edges and the expected set is clipped by itself.
Pixels expectedWhere(int w, int h, const std::function<bool(int, int)>& lit) {
    Pixels out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (lit(x, y)) out.insert({x, y});
    return out;
}

// The helper relies on a new picture being white; with black as the drawing colour, inked() then
// returns just what the test drew.
PicturePtr blank(int w = 20, int h = 20) {
    auto pic = Picture::New(w, h);
    pic->Graphics().SetForeColor(RGB(0, 0, 0));
    return pic;
}

struct RectCase {
    int x, y, w, h;
};

TEST(Graphics, FillRectCoversExactlyItsPixels) {
    // The rule is half-open, from x up to but not including x + w. The rectangle {-3, -2, 6, 5}
    // therefore keeps columns 0 to 2 and rows 0 to 2, {15, 18, 10, 10} keeps 5 x 2 pixels, and a
    // zero or negative size expects nothing.
    const RectCase cases[] = {{2, 3, 5, 4}, {0, 0, 1, 1}, {-3, -2, 6, 5}, {15, 18, 10, 10}, {4, 4, 0, 5}, {4, 4, 5, -1}};
    for (const RectCase& c : cases) {
        auto pic = blank();
        pic->Graphics().FillRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(inked(*pic), expectedWhere(20, 20, [&](int px, int py) {
                      return px >= c.x && px < c.x + c.w && py >= c.y && py < c.y + c.h;
                  })) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(Graphics, RectanglesReachingPastTheIntRangeDrawTheirVisiblePart) {
    constexpr int kMax = INT_MAX;
    auto fill = blank();
    // The right edge, 5 + INT_MAX, does not fit an int, so clipping has to avoid computing it that
    // way; the expected rule leaves that edge out for the same reason.
    fill->Graphics().FillRect(5, 0, kMax, 2);
    EXPECT_EQ(inked(*fill), expectedWhere(20, 20, [](int x, int y) { return x >= 5 && y < 2; }));
    auto outline = blank();
    // Only the top and left borders are visible, since the other two lie far beyond the canvas.
    outline->Graphics().DrawRect(5, 5, kMax, kMax);
    EXPECT_EQ(inked(*outline), expectedWhere(20, 20, [](int x, int y) { return (y == 5 && x >= 5) || (x == 5 && y >= 5); }));
    auto cleared = blank();
    cleared->Graphics().FillRect(0, 0, 20, 20);
    cleared->Graphics().ClearRect(10, 10, kMax, kMax);
    EXPECT_EQ(inked(*cleared), expectedWhere(20, 20, [](int x, int y) { return x < 10 || y < 10; }));
    auto far = blank();
    // The oval and the rounded rectangle start outside the canvas. The picture differs: its target
    // area is visible, but the requested source part begins far outside the 20 x 20 source, so
    // there is nothing to copy.
    far->Graphics().DrawOval(kMax - 5, 0, kMax, kMax);
    far->Graphics().DrawRoundRect(0, kMax - 1, kMax, kMax, kMax, kMax);
    far->Graphics().DrawPicture(*fill, 0, 0, 10, 10, kMax, kMax, kMax, kMax);
    EXPECT_TRUE(inked(*far).empty());
}

// Vertical borders take the pen's width and horizontal ones its height, both measured inwards. For
// {2, 3, 8, 9} with a 3 x 2 pen, columns 2 to 4 and 7 to 9 and rows 3 to 4 and 10 to 11 are lit,
// and the outer size stays 8 x 9.
TEST(Graphics, DrawRectBorderHangsInsideWithPenWidthAndHeight) {
    const struct {
        RectCase r;
        int pw, ph;
    } cases[] = {
        {{2, 3, 6, 5}, 1, 1}, {{2, 3, 6, 5}, 2, 2}, {{2, 3, 8, 9}, 3, 2}, {{1, 1, 1, 1}, 1, 1},
        {{1, 1, 3, 6}, 2, 1},  // wider pen than half: filled
        {{0, 0, 20, 20}, 1, 1},
    };
    for (const auto& c : cases) {
        auto pic = blank();
        pic->Graphics().SetPenWidth(c.pw);
        pic->Graphics().SetPenHeight(c.ph);
        pic->Graphics().DrawRect(c.r.x, c.r.y, c.r.w, c.r.h);
        const RectCase& r = c.r;
        EXPECT_EQ(inked(*pic), expectedWhere(20, 20, [&](int px, int py) {
                      const bool inside = px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
                      const bool border = px < r.x + c.pw || px >= r.x + r.w - c.pw || py < r.y + c.ph ||
                                          py >= r.y + r.h - c.ph;
                      return inside && border;
                  })) << r.x << "," << r.y << " " << r.w << "x" << r.h << " pen " << c.pw << "x" << c.ph;
    }
}

TEST(Graphics, DrawLineLightsBothEndsAndOnePixelPerStep) {
    // Several lines appear in both directions, and {5, 5, 5, 5} is a single point that must still
    // light one pixel.
    const struct {
        int x1, y1, x2, y2;
    } cases[] = {{2, 2, 12, 2}, {12, 2, 2, 2}, {3, 1, 3, 15}, {1, 1, 15, 15}, {15, 1, 1, 15},
                 {2, 3, 17, 8}, {17, 8, 2, 3}, {4, 2, 9, 18}, {5, 5, 5, 5}, {0, 19, 19, 0}};
    for (const auto& c : cases) {
        auto pic = blank();
        pic->Graphics().DrawLine(c.x1, c.y1, c.x2, c.y2);
        const Pixels lit = inked(*pic);
        EXPECT_TRUE(lit.count({c.x1, c.y1})) << "start of " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        EXPECT_TRUE(lit.count({c.x2, c.y2})) << "end";
        // The longer axis sets the pixel count: (2, 3) to (17, 8) has 15 steps and so 16 pixels.
        // Together with the end checks and the distance check below, this rules out gaps and
        // doubled pixels on a step.
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
        EXPECT_EQ(int(lit.size()), steps + 1) << "one pixel per step of the major axis";
        // Every lit pixel lies within half a pixel of the ideal line on the minor axis.
        for (const auto& [px, py] : lit) {
            if (std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1)) {
                // Reached only for the single point, where both differences are 0; without the
                // skip the next line would divide by zero.
                if (c.x2 == c.x1) continue;
                // For (2, 3) to (17, 8) the ideal height at x = 3 is 3 + 1 * 5 / 15 = 3.33, so
                // only y = 3 is within half a pixel.
                const double ideal = c.y1 + double(px - c.x1) * (c.y2 - c.y1) / (c.x2 - c.x1);
                EXPECT_LE(std::abs(py - ideal), 0.5) << px << "," << py;
            } else {
                const double ideal = c.x1 + double(py - c.y1) * (c.x2 - c.x1) / (c.y2 - c.y1);
                EXPECT_LE(std::abs(px - ideal), 0.5) << px << "," << py;
            }
        }
    }
}

TEST(Graphics, WidePenGrowsRightAndDown) {
    auto pic = blank();
    pic->Graphics().SetPenWidth(2);
    pic->Graphics().SetPenHeight(3);
    pic->Graphics().DrawLine(2, 4, 10, 4);
    // The pen's top left corner follows the line, so x from 2 to 10 widens to 11 with a 2 pixel
    // pen, and y = 4 reaches down to 6 with a height of 3.
    EXPECT_EQ(inked(*pic), expectedWhere(20, 20, [](int x, int y) { return x >= 2 && x <= 11 && y >= 4 && y <= 6; }));

    auto diag = blank();
    diag->Graphics().SetPenWidth(2);
    diag->Graphics().SetPenHeight(2);
    diag->Graphics().DrawLine(1, 1, 5, 5);
    // The 2x2 pen at every point of the diagonal.
    EXPECT_EQ(inked(*diag), expectedWhere(20, 20, [](int x, int y) {
                  for (int i = 1; i <= 5; ++i)
                      if (x >= i && x <= i + 1 && y >= i && y <= i + 1) return true;
                  return false;
              }));
}

TEST(Graphics, LinesFarOutsideAreClippedWithoutWalkingThem) {
    auto pic = blank();
    // The ends are 4,000,000,000 apart, which exceeds a 32-bit int, so even the difference of the
    // coordinates needs a wider type.
    pic->Graphics().DrawLine(-2000000000, 5, 2000000000, 5);
    EXPECT_EQ(inked(*pic), expectedWhere(20, 20, [](int, int y) { return y == 5; }));
    auto none = blank();
    // This line ends at (-10, -3), before it reaches the canvas on either axis.
    none->Graphics().DrawLine(-50, -50, -10, -3);
    EXPECT_TRUE(inked(*none).empty());
}

// The shapes are kept apart so that blending twice can only come from one shape overlapping
// itself, at the overlapping pen positions of a line or the corners of an outline.
TEST(Graphics, TranslucentShapesBlendOnceEvenWhereThePenOverlaps) {
    auto pic = blank();
    Graphics& g = pic->Graphics();
    g.SetForeColor(Color(0, 0, 0, 128));
    g.SetPenWidth(3);
    g.SetPenHeight(3);
    g.DrawLine(2, 2, 12, 9);
    g.SetPenWidth(2);
    g.SetPenHeight(2);
    g.DrawPolygon({2, 14, 10, 14, 6, 19});
    g.DrawRect(12, 12, 6, 6);
    std::set<QRgb> colours;
    for (const auto& [x, y] : inked(*pic)) colours.insert(pic->Image().pixel(x, y));
    ASSERT_EQ(colours.size(), 1u) << "every inked pixel got the colour once";
    // Black at alpha 128 over white leaves 255 - 128 = 127. A second blend would leave about 63
    // and would already have added a second colour to the set.
    EXPECT_NEAR(qRed(*colours.begin()), 127, 1);
}

TEST(Graphics, PolygonsAndOvalsStayInTheirBounds) {
    auto tri = blank();
    // Points are a flat list of x, y pairs: here the corners (2, 2), (12, 2) and (2, 12).
    tri->Graphics().FillPolygon({2, 2, 12, 2, 2, 12});
    const Pixels fill = inked(*tri);
    EXPECT_TRUE(fill.count({3, 3}));
    EXPECT_FALSE(fill.count({11, 11}));
    // The slanted side is the line x + y = 14. A fill stops before column and row 12, whereas the
    // outline checked below does light the corners at 12.
    for (const auto& [x, y] : fill) EXPECT_TRUE(x >= 2 && x < 12 && y >= 2 && y < 12 && x + y <= 14) << x << "," << y;

    auto outline = blank();
    outline->Graphics().DrawPolygon({2, 2, 12, 2, 2, 12});
    const Pixels edge = inked(*outline);
    // The pixel (2, 7) lies on the side from the last corner back to the first, so the outline
    // must close itself without the first point being repeated.
    for (const auto& p : {std::pair{2, 2}, std::pair{12, 2}, std::pair{2, 12}, std::pair{7, 2}, std::pair{2, 7}})
        EXPECT_TRUE(edge.count(p)) << p.first << "," << p.second;
    EXPECT_FALSE(edge.count({4, 4})) << "an outline leaves the inside";

    auto oval = blank();
    oval->Graphics().FillOval(3, 4, 10, 8);
    auto ring = blank();
    ring->Graphics().DrawOval(3, 4, 10, 8);
    // Both shapes have to stay in the same half-open box, x from 3 to 12 and y from 4 to 11; an
    // outline must not spill past it as a centred pen would.
    for (const Pixels& lit : {inked(*oval), inked(*ring)}) {
        ASSERT_FALSE(lit.empty());
        for (const auto& [x, y] : lit) EXPECT_TRUE(x >= 3 && x < 13 && y >= 4 && y < 12) << x << "," << y;
    }
    EXPECT_EQ(oval->Image().pixel(8, 8), qRgb(0, 0, 0));
    EXPECT_EQ(ring->Image().pixel(8, 8), kWhite) << "a drawn oval is hollow";
    EXPECT_NE(ring->Image().pixel(8, 4), kWhite) << "its top edge is on the rectangle";

    auto rounded = blank();
    // The box covers rows 2 to 11, so (7, 11) is on its last row and (7, 12) is just outside,
    // while the 10 x 10 corner arcs leave (2, 2) white.
    rounded->Graphics().FillRoundRect(2, 2, 12, 10, 10, 10);
    EXPECT_EQ(rounded->Image().pixel(2, 2), kWhite) << "the corner is cut";
    EXPECT_EQ(rounded->Image().pixel(7, 2), qRgb(0, 0, 0));
    EXPECT_EQ(rounded->Image().pixel(7, 11), qRgb(0, 0, 0));
    EXPECT_EQ(rounded->Image().pixel(7, 12), kWhite);
}

TEST(Graphics, DrawStringRendersJapaneseAroundTheBaseline) {
    auto pic = blank(120, 40);
    Graphics& g = pic->Graphics();
    g.SetTextFont(QStringLiteral("Osaka"));
    g.SetTextSize(16);
    EXPECT_EQ(g.Font().pixelSize(), 16);
    // The requested family is replaced by another name at the head of the font's list. This checks
    // the list itself, not which font Qt finally finds on the machine.
    EXPECT_EQ(g.Font().families().value(0), QStringLiteral("Noto Sans CJK JP"));
    const int baseline = 24;
    g.DrawString(QStringLiteral("日本語の表示"), 4, baseline);
    const Pixels lit = inked(*pic);
    // A minimum amount of ink keeps the bounds below from passing on an empty picture.
    ASSERT_GT(lit.size(), 30u);
    for (const auto& [x, y] : lit) {
        EXPECT_GE(x, 4);
        EXPECT_LE(x, 4 + g.StringWidth(QStringLiteral("日本語の表示")));
        EXPECT_GE(y, baseline - g.TextAscent());
        // The text's vertical extent starts one ascent above the baseline and is one text height
        // tall, so the descent is the part left below the baseline.
        EXPECT_LT(y, baseline - g.TextAscent() + g.TextHeight());
    }
    EXPECT_GT(g.StringWidth(QStringLiteral("日本語")), g.StringWidth(QStringLiteral("日")));
    EXPECT_GT(g.TextHeight(), g.TextAscent());
    EXPECT_EQ(g.StringWidth(QString()), 0);

    g.SetBold(true);
    EXPECT_TRUE(g.Font().bold());
    g.SetItalic(true);
    g.SetUnderline(true);
    EXPECT_TRUE(g.Font().italic());
    EXPECT_TRUE(g.Font().underline());
}

TEST(Graphics, StringLinesBreakAtLineEndsAndWrapWidth) {
    auto pic = blank(200, 200);
    Graphics& g = pic->Graphics();
    g.SetTextSize(12);
    const int line = g.TextHeight();
    EXPECT_EQ(g.StringHeight(QStringLiteral("一行"), 0), line);
    // A lone \r, a lone \n and the pair \r\n each end one line, so three breaks give four lines; a
    // wrap width of 0 turns wrapping off.
    EXPECT_EQ(g.StringHeight(QStringLiteral("一\r二\n三\r\n四"), 0), 4 * line);
    const QString longText = QStringLiteral("とても長い日本語の文章を狭い幅で折り返します");
    const int wrap = g.StringWidth(QStringLiteral("とても長い"));
    // The wrap width fits five characters and the text has 22, which needs about five lines;
    // asking for at least four leaves room for the line-breaking rules.
    const int lines = g.StringHeight(longText, wrap) / line;
    EXPECT_GE(lines, 4);
    // The width of a text with several lines is that of its widest line, not the sum.
    EXPECT_EQ(g.StringWidth(QStringLiteral("ab\rabcdef")), g.StringWidth(QStringLiteral("abcdef")));

    // Wrapped text stays within the wrap width; condensed text stays on one line.
    g.DrawString(longText, 10, 20, wrap);
    for (const auto& [x, y] : inked(*pic)) EXPECT_LE(x, 10 + wrap + 1);
    auto condensed = blank(200, 60);
    // With the last argument true the text is squeezed into the 60 pixels instead of wrapped; the
    // limit of 71 below is 10 + 60 plus one pixel of tolerance.
    condensed->Graphics().DrawString(longText, 10, 20, 60, true);
    for (const auto& [x, y] : inked(*condensed)) {
        EXPECT_LE(x, 71);
        EXPECT_LT(y, 20 + condensed->Graphics().TextHeight());
    }
    EXPECT_FALSE(inked(*condensed).empty());
}

TEST(Graphics, DrawPictureCopiesExactlyAndHonoursTheSourceMask) {
    auto source = Picture::New(4, 3);
    source->Graphics().SetForeColor(RGB(200, 10, 10));
    source->Graphics().FillRect(0, 0, 4, 3);
    // A mask created on demand starts opaque, so only the half painted white below becomes
    // transparent.
    auto sourceMask = source->Mask(true);
    sourceMask->Graphics().SetForeColor(RGB(255, 255, 255));
    sourceMask->Graphics().FillRect(0, 0, 2, 3);  // left half transparent

    auto target = Picture::New(10, 10);
    target->Graphics().SetForeColor(RGB(0, 0, 255));
    target->Graphics().FillRect(0, 0, 10, 10);
    auto targetMask = target->Mask(true);
    // Clearing sets the mask to 255, fully transparent, so each 0 found later must come from
    // DrawPicture.
    targetMask->Graphics().ClearRect(0, 0, 10, 10);
    target->Graphics().DrawPicture(*source, 5, 6);

    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The source covers columns 5 to 8, and its left half is masked off, which leaves
            // columns 7 and 8. There the colour is copied and the target's mask turns opaque;
            // elsewhere neither may change.
            const bool opaquePart = x >= 7 && x < 9 && y >= 6 && y < 9;
            EXPECT_EQ(target->Image().pixel(x, y), opaquePart ? qRgb(200, 10, 10) : qRgb(0, 0, 255)) << x << "," << y;
            EXPECT_EQ(targetMask->Image().constScanLine(y)[x], opaquePart ? 0 : 255) << x << "," << y;
        }
    }
}

// Drawing a picture over a picture lays it over with Qt's blending; opaque pixels, copied as
// they are, must give the same result, and pixels a writer left translucent (no mask) still
// blend. The reference is the blend of the same source onto the same target by QPainter.
TEST(Graphics, DrawPictureOverAPictureEqualsBlendingTheSource) {
    struct Case {
        const char* name;
        int x, y;           // where the source goes (partly outside the target)
        QRgb sourcePixel;   // written straight into the source's pixels
        bool sourceMask;    // the source's left half masked off
    };
    const std::vector<Case> cases = {
        {"opaque, inside", 3, 2, qRgb(200, 30, 90), false},
        {"opaque, past the edges", -2, 9, qRgb(1, 2, 3), false},
        {"translucent pixels, no mask", 4, 4, qRgba(250, 0, 0, 100), false},
        {"masked", 1, 1, qRgb(0, 160, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePtr source = Picture::New(6, 5);
        source->Image().fill(c.sourcePixel);
        // One opaque pixel amid the fill makes the translucent case mix both kinds within a row,
        // so copying and blending must switch inside it.
        source->Image().setPixel(1, 1, qRgb(9, 9, 9));
        if (c.sourceMask) {
            source->Mask(true)->Graphics().SetForeColor(RGB(255, 255, 255));
            // Relies on the second Mask(true) returning the same mask, with the white colour set
            // on the line above still in force.
            source->Mask(true)->Graphics().FillRect(0, 0, 3, 5);
        }
        const PicturePtr target = Picture::New(12, 12);
        // The background differs at each position, so a source pixel blended with the wrong
        // neighbour gives a visible mismatch.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) target->Image().setPixel(x, y, qRgb(x * 20, y * 20, 77));
        // A deep copy taken before any drawing, so the reference starts from the same pixels and
        // stays apart from the target.
        QImage expected = target->Image().copy();
        {
            QPainter p(&expected);
            p.drawImage(QPoint(c.x, c.y), source->ToQImageWithAlpha());
        }
        const PicturePtr targetMask = target->Mask(true);
        targetMask->Image().fill(255);
        target->Graphics().DrawPicture(*source, c.x, c.y);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                ASSERT_EQ(target->Image().pixel(x, y), expected.pixel(x, y)) << x << "," << y;
                // Coverage follows the source's area and mask, not its alpha: translucent pixels
                // also turn the target's mask fully opaque.
                const bool covered = x >= c.x && x < c.x + 6 && y >= c.y && y < c.y + 5 &&
                                     !(c.sourceMask && x < c.x + 3);
                ASSERT_EQ(targetMask->Image().constScanLine(y)[x], covered ? 0 : 255) << x << "," << y;
            }
        }
    }
}

TEST(Graphics, DrawPictureScalesAPartSmoothly) {
    auto source = Picture::New(4, 4);
    source->Graphics().SetForeColor(RGB(0, 0, 0));
    source->Graphics().FillRect(2, 2, 2, 2);
    auto target = Picture::New(20, 20);
    // The black quarter, doubled, at (1, 1): 4 x 4 black pixels.
    target->Graphics().DrawPicture(*source, 1, 1, 4, 4, 2, 2, 2, 2);
    EXPECT_EQ(inked(*target), expectedWhere(20, 20, [](int x, int y) { return x >= 1 && x < 5 && y >= 1 && y < 5; }));
    // A source part reaching outside the source draws only the part that exists, scaled alike.
    auto clipped = Picture::New(20, 20);
    // The part asked for is 4 x 4 from (2, 2), but only 2 x 2 of it exists. The scale stays 8 / 4
    // = 2, so 4 x 4 pixels are drawn rather than the existing part being stretched over all 8.
    clipped->Graphics().DrawPicture(*source, 0, 0, 8, 8, 2, 2, 4, 4);
    EXPECT_EQ(inked(*clipped), expectedWhere(20, 20, [](int x, int y) { return x < 4 && y < 4; }));
    // Shrinking averages: a 2 x 2 checker to one pixel is grey.
    auto checker = Picture::New(2, 2);
    checker->Graphics().SetPixel(0, 0, RGB(0, 0, 0));
    checker->Graphics().SetPixel(1, 1, RGB(0, 0, 0));
    auto one = Picture::New(1, 1);
    one->Graphics().DrawPicture(*checker, 0, 0, 1, 1, 0, 0, 2, 2);
    // Two black and two white pixels average 127.5; the tolerance allows for the rounding of the
    // scaler.
    EXPECT_NEAR(qRed(one->Image().pixel(0, 0)), 128, 2);
    // Empty sizes draw nothing.
    auto untouched = Picture::New(5, 5);
    untouched->Graphics().DrawPicture(*source, 0, 0, 0, 5, 0, 0, 4, 4);
    // The size is valid here, but the source part starts at (10, 10), outside the 4 x 4 source.
    untouched->Graphics().DrawPicture(*source, 0, 0, 5, 5, 10, 10, 4, 4);
    EXPECT_TRUE(inked(*untouched).empty());
}

TEST(Graphics, DrawingAPictureIntoItselfReadsTheOldPixels) {
    auto pic = Picture::New(6, 1);
    pic->Graphics().SetPixel(0, 0, RGB(1, 1, 1));
    pic->Graphics().SetPixel(1, 0, RGB(2, 2, 2));
    // Source and target overlap at column 1. Copying in place from left to right would overwrite
    // that pixel before reading it and leave 1, 1 instead of 1, 2.
    pic->Graphics().DrawPicture(*pic, 1, 0, 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(pic->Image().pixel(1, 0), qRgb(1, 1, 1));
    EXPECT_EQ(pic->Image().pixel(2, 0), qRgb(2, 2, 2));
}

TEST(Graphics, PixelReadsAndWritesInsideTheArea) {
    auto pic = Picture::New(3, 3);
    Graphics& g = pic->Graphics();
    g.SetPixel(1, 2, RGB(10, 20, 30));
    EXPECT_EQ(g.Pixel(1, 2), RGB(10, 20, 30));
    EXPECT_EQ(g.Pixel(0, 0), RGB(255, 255, 255));
    // Column 3 is the first one outside a picture 3 wide; this write and the one at -1 must be
    // ignored, which the count of one inked pixel confirms.
    g.SetPixel(3, 0, RGB(1, 1, 1));
    g.SetPixel(-1, 0, RGB(1, 1, 1));
    EXPECT_EQ(g.Pixel(3, 0), Color()) << "outside reads black";
    EXPECT_EQ(inked(*pic).size(), 1u);
    auto mask = pic->Mask(true);
    mask->Graphics().SetPixel(2, 2, RGB(255, 255, 255));
    EXPECT_EQ(mask->Graphics().Pixel(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(mask->Graphics().Pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(g.Width(), 3);
    EXPECT_EQ(g.Height(), 3);
}

TEST(Graphics, StateIsKeptBetweenCallsOfThePicturesDrawingObject) {
    auto pic = Picture::New(5, 5);
    pic->Graphics().SetForeColor(RGB(0, 128, 0));
    pic->Graphics().SetPenWidth(2);
    // Compares addresses: a fresh object per call would lose the colour and pen set just before.
    EXPECT_EQ(&pic->Graphics(), &pic->Graphics());
    pic->Graphics().DrawLine(0, 0, 0, 4);
    EXPECT_EQ(pic->Image().pixel(1, 4), qRgb(0, 128, 0)) << "the pen width set before is used";
    EXPECT_EQ(pic->Graphics().ForeColor(), RGB(0, 128, 0));
    // A negative width is stored as 0, and that alone suppresses outlines although the pen height
    // was not touched.
    pic->Graphics().SetPenWidth(-3);
    EXPECT_EQ(pic->Graphics().PenWidth(), 0);
    const QImage before = pic->Image().copy();
    pic->Graphics().DrawLine(0, 0, 4, 4);
    pic->Graphics().DrawRect(0, 0, 5, 5);
    EXPECT_EQ(pic->Image(), before) << "a pen of width 0 draws no outline";
}

TEST(Graphics, DrawsThroughACallersPainter) {
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.setPen(QColor(255, 0, 0));
        Graphics g(painter, 10, 10);
        EXPECT_EQ(g.Width(), 10);
        // Uses the drawing object's own default black, not the red pen already set on the painter.
        g.FillRect(1, 1, 2, 2);
        g.SetPenWidth(1);
        g.DrawLine(0, 9, 9, 9);
        g.SetPixel(9, 0, RGB(0, 0, 255));
        EXPECT_EQ(painter.pen().color(), QColor(255, 0, 0)) << "the painter's own state comes back";
    }
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(9, 9), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(9, 0), qRgb(0, 0, 255));
}

TEST(Graphics, PrintScaleIsThePrintersPixelsPerUnitAndOneElsewhere) {
    // Only a printer's or a PDF file's painter draws finer than its units; a picture, an image
    // and even a scaled image painter (a zoomed screen) count one pixel a unit.
    const PicturePtr picture = Picture::New(8, 8);
    EXPECT_DOUBLE_EQ(picture->Graphics().PrintScale(), 1.0);
    const struct {
        const char* name;
        int dpi;          // 0: an image instead of a PDF file
        double unitScale; // the painter's scale from units to the device
        double expected;
    } cases[] = {
        {"an image", 0, 1.0, 1.0},
        {"a scaled image", 0, 3.0, 1.0},
        {"a PDF file in points at 288 dpi", 288, 4.0, 4.0},
        {"a PDF file in points at 1200 dpi", 1200, 1200.0 / 72.0, 1200.0 / 72.0},
        {"a PDF file in its own pixels", 300, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        // The painter is declared after the buffer, the writer and the image, so it is destroyed
        // before the devices it may be drawing on, even when an ASSERT leaves the test early.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        QImage image(40, 40, QImage::Format_ARGB32);
        QPainter painter;
        if (c.dpi > 0) {
            pdf.setResolution(c.dpi);
            ASSERT_TRUE(painter.begin(&pdf)) << c.name;
        } else {
            ASSERT_TRUE(painter.begin(&image)) << c.name;
        }
        painter.scale(c.unitScale, c.unitScale);
        Graphics g(painter, 10, 10);
        // The result follows the painter's scale, not the resolution: 1200 dpi in points gives
        // 1200 / 72, about 16.67, while 300 dpi without scaling gives 1.
        EXPECT_NEAR(g.PrintScale(), c.expected, 1e-9) << c.name;
        painter.end();
    }
    // An inactive painter draws nothing at any scale.
    QPainter idle;
    EXPECT_DOUBLE_EQ(Graphics(idle, 0, 0).PrintScale(), 1.0);
}
// A picture drawn onto a window's painter lands pixel for pixel as Qt draws it in one piece, also
// where it is drawn in bands (tall pictures under Qt's parallel size), opaque or translucent,
// under a whole-pixel translation and not.
TEST(GraphicsTest, PicturesDrawnOnAPainterAreQtsOwnPixels) {
    struct Case {
        const char* name;
        QSize size;
        bool translucent;
        QPointF shift;  // the painter's translation
    };
    const Case cases[] = {
        {"short", QSize(120, 40), true, {0, 0}},
        {"tall, translucent", QSize(100, 150), true, {0, 0}},
        {"tall, opaque", QSize(100, 150), false, {0, 0}},
        {"tall, odd rows, shifted", QSize(37, 199), true, {3, 5}},
        {"tall, half-pixel shift", QSize(60, 130), true, {0.5, 0.5}},
        {"large", QSize(400, 400), true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage source(c.size, QImage::Format_ARGB32);
        // Colour and alpha change from pixel to pixel, so a band drawn one row off, twice or not
        // at all shows up in the comparison.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, (x * y) & 255, c.translucent ? (x + y) & 255 : 255));
        const PicturePtr picture = Picture::FromQImage(source);
        ASSERT_TRUE(picture);
        auto background = [&c] {
            QImage image(c.size + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(30, 160, 90));
            return image;
        };
        QImage ours = background();
        {
            QPainter painter(&ours);
            painter.translate(c.shift);
            Graphics g(painter, ours.width(), ours.height());
            g.DrawPicture(*picture, 4, 6);
        }
        QImage qts = background();
        {
            QPainter painter(&qts);
            // Smooth sampling matters for the half-pixel shift, where each result mixes
            // neighbouring source pixels; the reference needs the hint to match.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.translate(c.shift);
            // The reference is taken from the picture rather than from the source image, so any
            // change made by the conversion affects both sides alike.
            painter.drawImage(QPointF(4, 6), picture->ToQImageWithAlpha());
        }
        // Compares whole images without tolerance, the untouched margin included; both painters
        // have ended by then.
        EXPECT_EQ(ours, qts);
    }
}
}  // namespace
