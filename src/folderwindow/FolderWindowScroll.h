#pragma once
// The arithmetic of moving through a folder window: the page's FirstIndex (0-based first item in
// view) against the main panel's columns and rows. Rows are the unit; a panel that reports fewer
// than one column or row counts as one, since the callers divide by the columns.
// Any thread; pure.
#include <cstdint>

namespace FolderWindowScroll {
// The last row the view may start at: ceil((count + 1) / columns) - rows, so that a grid whose
// count fills its rows still shows one empty row below them; negative when everything fits. A
// panel of one column and one row (the single picture) ends on the last item: count - 1.
int32_t LastRow(int32_t count, int32_t columns, int32_t rows);
// FirstIndex after a wheel turn of deltaY rows (towards the user positive): whole rows added,
// held between 0 and LastRow × columns (0 wins when the bound is negative).
int32_t WheelFirstIndex(int32_t firstIndex, int32_t deltaY, int32_t count, int32_t columns, int32_t rows);
// The scroll bar's row for the index: its whole part divided by the columns.
int32_t RowOf(int32_t firstIndex, int32_t columns);
}  // namespace FolderWindowScroll
