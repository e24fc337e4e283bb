/*
 * Pins the pixel arithmetic of a file cell, an image with its name below or beside it, with tables
 * of worked examples. LayoutPosition picks the arrangement from the image size, and its result is
 * passed on to the size and area functions, so the tables cover both steps together. The expected
 * numbers are exact, including truncation and negative results, so a change in rounding shows up
 * here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/FileCellGeometry.h"

using FileCellGeometry::CellArea;
using FileCellGeometry::kNameBelow;
using FileCellGeometry::kNameBeside;

namespace FileCellGeometry {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// CellArea; elsewhere a failure would print raw bytes.
void PrintTo(const CellArea& a, std::ostream* os) {
    *os << "(" << a.X << ", " << a.Y << ", " << a.Width << ", " << a.Height << ")";
}
}  // namespace FileCellGeometry

namespace {

TEST(FileCellGeometry, LayoutAndMinimumSizes) {
    struct Case {
        int32_t imgSize, textSize;
        int32_t position, minWidth, minHeight;
    };
    // Beside, the minimum is imgSize + 106 by imgSize + 6; below, it is imgSize + 14 by imgSize +
    // textSize + 13. For 80 and 15 that gives 94 by 108.
    const std::vector<Case> cases = {
        {0, 12, kNameBeside, 106, 6},      // never set: beside
        {16, 12, kNameBeside, 122, 22},
        {48, 12, kNameBeside, 154, 54},    // last size with the name beside
        {48, 0, kNameBeside, 154, 54},     // the text size plays no part beside
        {49, 12, kNameBelow, 63, 74},      // first size with the name below: 62 + textSize
        {49, 0, kNameBelow, 63, 62},
        {80, 15, kNameBelow, 94, 108},
        {-5, 12, kNameBeside, 101, 1},     // nonsense sizes pass through unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "imgSize " << c.imgSize << " textSize " << c.textSize);
        const int32_t position = FileCellGeometry::LayoutPosition(c.imgSize);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(FileCellGeometry::MinWidth(position, c.imgSize), c.minWidth);
        EXPECT_EQ(FileCellGeometry::MinHeight(position, c.imgSize, c.textSize), c.minHeight);
    }
}

TEST(FileCellGeometry, MaxImgSizeIsTheTighterSide) {
    struct Case {
        int32_t width, height, textSize, expected;
    };
    // The result is the smaller of width - 14 and height - textSize - 11. In the last row these
    // are -14 and -23, and no clamp to zero follows.
    const std::vector<Case> cases = {
        {100, 120, 12, 86},   // width-bound: 100 - 14
        {200, 100, 12, 77},   // height-bound: 100 - 12 - 11
        {100, 111, 0, 86},    // width-bound with no text size: height gives 100
        {0, 0, 12, -23},      // an empty cell gives a negative size, as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " ts " << c.textSize);
        EXPECT_EQ(FileCellGeometry::MaxImgSize(c.width, c.height, c.textSize), c.expected);
    }
}

TEST(FileCellGeometry, ImageAndNameAreas) {
    struct Case {
        const char* what;
        int32_t imgSize, width, height, textHeight;
        double textWidth;
        CellArea img, name;
    };
    // Below, the image is centred across, (100 - 80) / 2 = 10, and the name starts 3 under it, 6 +
    // 80 + 3 = 89, at most width - 17 wide. Beside, the image starts at 5 and the name at imgSize
    // + 19, at most width - imgSize - 36 wide: 200 - 32 - 36 = 132. Halves are cut toward zero, so
    // (21 - 48) / 2 gives -13, not -14.
    const std::vector<Case> cases = {
        {"below, short name", 80, 100, 110, 15, 40.0, {10, 6, 80, 80}, {30, 89, 40, 15}},
        {"below, long name capped", 80, 100, 110, 15, 500.0, {10, 6, 80, 80}, {8, 89, 83, 15}},
        {"below, fractional width dropped", 80, 100, 110, 15, 40.9, {10, 6, 80, 80}, {30, 89, 40, 15}},
        {"below, odd sizes halve toward zero", 81, 100, 111, 14, 41.0, {9, 7, 81, 81}, {29, 91, 41, 14}},
        {"beside, long name capped", 32, 200, 40, 15, 300.0, {5, 4, 32, 32}, {51, 11, 132, 17}},
        {"beside, short name", 32, 200, 40, 15, 60.5, {5, 4, 32, 32}, {51, 11, 60, 17}},
        // A cell narrower than its image: negative offsets and widths come back unchanged.
        {"below, too narrow", 80, 10, 110, 15, 40.0, {-35, 6, 80, 80}, {8, 89, -7, 15}},
        {"beside, too narrow", 48, 60, 21, 15, 40.0, {5, -13, 48, 48}, {67, 2, -24, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t position = FileCellGeometry::LayoutPosition(c.imgSize);
        EXPECT_EQ(FileCellGeometry::ImgArea(position, c.imgSize, c.width, c.height, c.textHeight), c.img);
        EXPECT_EQ(FileCellGeometry::TextArea(position, c.imgSize, c.width, c.height, c.textHeight, c.textWidth),
                  c.name);
    }
}

// Both ends count: x runs from 10 to 10 + 30 = 40, so an area 30 wide accepts 31 columns, and one
// 5 high accepts 6 rows.
TEST(FileCellGeometry, ContainsIncludesAllFourEdges) {
    const CellArea area{10, 20, 30, 5};
    struct Case {
        int32_t x, y;
        bool inside;
    };
    const std::vector<Case> cases = {
        {10, 20, true},  {40, 20, true},  {10, 25, true},  {40, 25, true}, {25, 22, true},
        {9, 22, false},  {41, 22, false}, {25, 19, false}, {25, 26, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(FileCellGeometry::ContainsInclusive(area, c.x, c.y), c.inside);
    }
    // A negative width holds no point right of its left edge.
    EXPECT_FALSE(FileCellGeometry::ContainsInclusive(CellArea{10, 0, -3, 5}, 10, 2));
}

TEST(FileCellGeometry, FitImageKeepsTheSinglePrecisionScale) {
    struct Case {
        const char* what;
        int32_t imgSize, imgX, imgY, imageWidth, imageHeight;
        CellArea expected;
    };
    // The longer side is scaled to imgSize and the other follows, centred in the frame with an
    // extra offset of 1: 640 x 480 at 80 has scale 0.125, giving 80 x 60 at y = 10 + 1. For 500,
    // the single-precision value of 80 / 500 lies just below 0.16, so the height comes out just
    // under 80 and is cut to 79. A scale held in double precision could change that row. Images
    // smaller than the frame are enlarged, and one with a zero side gives an empty area.
    const std::vector<Case> cases = {
        {"tall 300 x 600", 80, 0, 0, 300, 600, {21, 1, 40, 80}},
        {"wide 640 x 480", 80, 0, 0, 640, 480, {1, 11, 80, 60}},
        {"square 256", 80, 0, 0, 256, 256, {1, 1, 80, 80}},
        {"square 500 loses a row", 80, 0, 0, 500, 500, {1, 2, 80, 79}},
        {"offset frame", 80, 10, 6, 640, 480, {11, 17, 80, 60}},
        {"small image enlarged", 40, 5, 4, 10, 20, {16, 5, 20, 40}},
        {"no pixels", 80, 0, 0, 0, 100, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileCellGeometry::FitImage(c.imgSize, c.imgX, c.imgY, c.imageWidth, c.imageHeight), c.expected);
    }
}

}  // namespace
