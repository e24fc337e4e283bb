#pragma once
// The thumbnail grid tests' shared pieces: a grid whose rubber band a test lays down directly, and
// the check that a grid's backdrop equals a full redraw of the same state by a second grid.
#include "panels/TavraFileViewPanel.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <cstdint>

#include "support/ImageCompare.h"

class BandedFileViewPanel : public TavraFileViewPanel {
public:
    // A band dragged from the press to (x, y), as the mouse handlers leave it.
    void StartBand(int32_t pressX, int32_t pressY, int32_t x, int32_t y) {
        MouseClickInfo.emplace(pressX, pressY);
        StatesDragType = 2;
        MouseDragPoint = QPoint(x, y);
    }
    void EndBand() { StatesDragType = 0; }
};

// The reference grid (on the same folder and size) draws the grid's state in full; the two
// backdrops must be equal pixel for pixel and describe the same range.
inline void ExpectEqualToAFullRedraw(TavraFileViewPanel& reference, TavraFileViewPanel& grid) {
    reference.SetFirstNum(grid.FirstNum());
    reference.ChangeSize(grid.GetImgSize());  // forgets what it drew: a full redraw
    reference.Redraw();
    ASSERT_TRUE(reference.LastRedrawWasFull());
    EXPECT_EQ(FirstPixelDifference(reference.Backdrop(), grid.Backdrop()), "");
    EXPECT_EQ(grid.ViewRange().Start, reference.ViewRange().Start);
    EXPECT_EQ(grid.ViewRange().Length, reference.ViewRange().Length);
}
