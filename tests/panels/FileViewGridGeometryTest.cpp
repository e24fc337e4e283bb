// The grid's layout: columns and rows from the panel size and the minimum cell, cell sizes from
// the truncated quotients, the first shown item limited to the folder, cell rectangles and the
// inner box a rubber band must cross.
#include "panels/FileViewGridGeometry.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: what goes into For and the six results expected from it. The braces fill
// the fields by position, so a field added or moved shifts the numbers in each case below.
struct GridCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    int32_t width, height, minWidth, minHeight, firstNum, count;
    // last is first + columns * rows - 1, not cut to count: 14 + 5 * 3 - 1 = 28 in a folder of 14.
    int32_t columns, rows, cellWidth, cellHeight, first, last;
};

class FileViewGridGeometryTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(FileViewGridGeometryTable, LaysOutTheCells) {
    const GridCase& c = GetParam();
    const FileViewGridGeometry grid =
        FileViewGridGeometry::For(c.width, c.height, c.minWidth, c.minHeight, c.firstNum, c.count);
    EXPECT_EQ(grid.Columns, c.columns);
    EXPECT_EQ(grid.Rows, c.rows);
    EXPECT_EQ(grid.CellWidth, c.cellWidth);
    EXPECT_EQ(grid.CellHeight, c.cellHeight);
    EXPECT_EQ(grid.First, c.first);
    EXPECT_EQ(grid.Last, c.last);
}

// The 488 and 388 are the panel's 500 and 400 less a 6-pixel margin on both sides. A quotient
// below one still gives one column or row, so 38 / 94 yields a single cell 38 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileViewGridGeometryTable,
    ::testing::Values(
        // 488 / 94 = 5.19 columns; 488 / 5 = 97.6; 388 / 113 = 3.4 rows; 388 / 3 = 129.3.
        GridCase{"Width500Min94", 500, 400, 94, 113, 1, 40, 5, 3, 97, 129, 1, 15},
        GridCase{"Min600OneColumn", 500, 400, 600, 113, 1, 40, 1, 3, 488, 129, 1, 3},
        GridCase{"NarrowerThanOneCell", 50, 60, 94, 113, 1, 40, 1, 1, 38, 48, 1, 1},
        GridCase{"ZeroFirstShowsItemOne", 500, 400, 94, 113, 0, 40, 5, 3, 97, 129, 1, 15},
        GridCase{"NegativeFirstShowsItemOne", 500, 400, 94, 113, -7, 40, 5, 3, 97, 129, 1, 15},
        GridCase{"FirstPastCountShowsTheLast", 500, 400, 94, 113, 99, 14, 5, 3, 97, 129, 14, 28},
        GridCase{"LastPageReachesPastCount", 500, 400, 94, 113, 11, 14, 5, 3, 97, 129, 11, 25},
        GridCase{"EmptyFolderStartsAtOne", 500, 400, 94, 113, 5, 0, 5, 3, 97, 129, 1, 15},
        GridCase{"BadMinimumCountsAsOne", 20, 20, 0, -3, 1, 3, 8, 8, 1, 1, 1, 64}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(FileViewGridGeometry, PlacesCellsRowByRowInsideTheMargin) {
    const FileViewGridGeometry grid = FileViewGridGeometry::For(500, 400, 94, 113, 11, 40);
    struct Place {
        int32_t item, left, top;
    };
    // Item 23 is 12 places after 11: row 2, column 2, hence 6 + 2 * 97 = 200 and 6 + 2 * 129 =
    // 264. Items before the first land above the panel: 10 is at place -1, which must round down
    // to row -1, column 4; truncating division would give row 0, column -1.
    for (const Place& p : {Place{11, 6, 6}, Place{13, 200, 6}, Place{15, 394, 6}, Place{16, 6, 135},
                           Place{23, 200, 264}, Place{10, 394, -123}, Place{6, 6, -123}}) {
        const QRect cell = grid.CellRect(p.item);
        EXPECT_EQ(cell, QRect(p.left, p.top, 97, 129)) << "item " << p.item;
    }
}

TEST(FileViewGridGeometry, InnerBoxIsFourFifthsMovedInByATenthOfItself) {
    struct BoxCase {
        QRect cell, inner;
    };
    // The shift is a tenth of the inner box, not of the cell: 97 * 4 / 5 = 77, then 77 / 10 = 7,
    // so left is 6 + 7 = 13. Both steps truncate, so a 10-pixel cell shifts by 0.
    for (const BoxCase& c : {BoxCase{QRect(6, 6, 97, 120), QRect(13, 15, 77, 96)},
                             BoxCase{QRect(103, 126, 97, 120), QRect(110, 135, 77, 96)},
                             BoxCase{QRect(0, 0, 10, 10), QRect(0, 0, 8, 8)},
                             BoxCase{QRect(6, 6, 488, 129), QRect(45, 16, 390, 103)}})
        EXPECT_EQ(FileViewGridGeometry::InnerBox(c.cell), c.inner) << c.cell.x() << "," << c.cell.y();
}

}  // namespace
