/*
 * Splits a panel into equal cells and turns item numbers into rectangles: For fixes the raster
 * that CellRect reads, while InnerBox needs only a cell.
 */
#include "panels/FileViewGridGeometry.h"

#include <algorithm>

FileViewGridGeometry FileViewGridGeometry::For(int32_t width, int32_t height, int32_t minWidth, int32_t minHeight,
                                               int32_t firstNum, int32_t count) {
    FileViewGridGeometry grid;
    const int32_t innerWidth = width - 2 * kMargin;
    const int32_t innerHeight = height - 2 * kMargin;
    grid.Columns = std::max(1, innerWidth / std::max(1, minWidth));
    grid.Rows = std::max(1, innerHeight / std::max(1, minHeight));
    // Columns is at least 1 by now, so the division is defined: width 400 and minWidth 100 give
    // 388 inside, 3 columns of 129.
    grid.CellWidth = innerWidth / grid.Columns;
    grid.CellHeight = innerHeight / grid.Rows;
    // The max is applied last, so an empty list (count 0) still starts at 1.
    grid.First = std::max(1, std::min(firstNum, count));
    grid.Last = grid.First + grid.Columns * grid.Rows - 1;
    return grid;
}

QRect FileViewGridGeometry::CellRect(int32_t itemNum) const {
    const int32_t offset = itemNum - First;
    // Floor division keeps numbers before First on the raster, one row up per Columns.
    const int32_t row = offset >= 0 ? offset / Columns : -((-offset + Columns - 1) / Columns);
    // With First 5 and 3 columns, item 4 has offset -1: row -1, column 2.
    const int32_t column = offset - row * Columns;
    return QRect(column * CellWidth + kMargin, row * CellHeight + kMargin, CellWidth, CellHeight);
}

QRect FileViewGridGeometry::InnerBox(const QRect& cell) {
    const int32_t innerWidth = static_cast<int32_t>(0.8 * cell.width());
    const int32_t innerHeight = static_cast<int32_t>(0.8 * cell.height());
    // A cell 100 wide at left 6 gives a box 80 wide from 14.
    const int32_t left = static_cast<int32_t>(cell.left() + 0.1 * innerWidth);
    const int32_t top = static_cast<int32_t>(cell.top() + 0.1 * innerHeight);
    return QRect(left, top, innerWidth, innerHeight);
}
