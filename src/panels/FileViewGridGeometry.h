#pragma once
// The thumbnail grid's layout for one panel size: equal cells filled row by row from the first
// shown item, inside a 6-pixel margin on every side. Quotients are truncated toward zero; the
// space the truncation leaves stays empty at the right and bottom.
//
// A plain value, any thread. Nothing here fails: a panel narrower (lower) than one cell plus the
// margins still gets one column (row), and a minimum cell side below 1 counts as 1.
#include <QRect>

#include <cstdint>

struct FileViewGridGeometry {
    static constexpr int32_t kMargin = 6;

    // The layout of a width x height panel whose cells need at least minWidth x minHeight,
    // showing from item firstNum (limited to 1 .. count) on.
    static FileViewGridGeometry For(int32_t width, int32_t height, int32_t minWidth, int32_t minHeight,
                                    int32_t firstNum, int32_t count);

    // The cell of the item number (which may lie outside First .. Last: the rectangle goes on
    // the same raster).
    QRect CellRect(int32_t itemNum) const;
    // The part of a cell that a rubber band must cross: 0.8 of its width and height, moved in by
    // a tenth of that inner size (not of the cell's).
    static QRect InnerBox(const QRect& cell);

    int32_t Columns = 1;
    int32_t Rows = 1;
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    // The item in the top left cell and the number the last cell stands for (First + Columns x
    // Rows - 1, also past the item count).
    int32_t First = 1;
    int32_t Last = 1;
};
