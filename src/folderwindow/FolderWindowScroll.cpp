/*
 * Computes rows and indices in double and clamps the results back to int32_t, so huge counts or
 * wheel turns end at the limits instead of overflowing.
 */
#include "folderwindow/FolderWindowScroll.h"

#include <algorithm>
#include <cmath>

#include "foundation/Math.h"

namespace {
int32_t ScrollAtLeastOne(int32_t value) { return std::max<int32_t>(1, value); }

int32_t ScrollToInt32(double value) {
    return int32_t(std::clamp(value, double(Math::INTMIN()), double(Math::INTMAX())));
}
}  // namespace

int32_t FolderWindowScroll::LastRow(int32_t count, int32_t columns, int32_t rows) {
    columns = ScrollAtLeastOne(columns);
    rows = ScrollAtLeastOne(rows);
    if (columns == 1 && rows == 1) return ScrollToInt32(double(count) - 1.0);
    return ScrollToInt32(std::ceil((double(count) + 1.0) / double(columns)) - double(rows));
}

int32_t FolderWindowScroll::WheelFirstIndex(int32_t firstIndex, int32_t deltaY, int32_t count, int32_t columns,
                                            int32_t rows) {
    columns = ScrollAtLeastOne(columns);
    // With 20 items, 5 columns and 3 rows LastRow is ceil(21 / 5) - 3 = 2 and the bound 10. From
    // index 7 one row down gives 12, held to 10; one row up gives 2, keeping the column.
    const int32_t bound = ScrollToInt32(double(LastRow(count, columns, rows)) * double(columns));
    const int32_t moved = ScrollToInt32(double(firstIndex) + double(deltaY) * double(columns));
    return Math::Between(moved, 0, bound);
}

int32_t FolderWindowScroll::RowOf(int32_t firstIndex, int32_t columns) {
    return ScrollToInt32(std::trunc(double(firstIndex) / double(ScrollAtLeastOne(columns))));
}
