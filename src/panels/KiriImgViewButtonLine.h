#pragma once
// A row of KiriImgViewButton along the top or bottom edge of a KiriImgView, aligned to its left or
// right side. The host view owns the row, appends to Buttons, sets each button's Visible before
// painting, calls DrawButtons at the end of its own paint (so the buttons lie over the picture)
// and ButtonAt with the view coordinates of a press or of the pointer; what a hit does is the
// host's decision (DoAction, or acting on the Caption).
//
// Placing, at every DrawButtons: visible buttons 8 px apart, the outermost 8 px in from the chosen
// side; a top row's text top 16 px below the view's top, a bottom row's rectangle 16 px above its
// bottom. A right-aligned row is placed from its last entry, so array order still reads left to
// right. Nothing is clamped: a view too narrow sends positions past the opposite edge. Hidden and
// null entries take no room and keep their last position.
//
// Main thread only. A null view makes DrawButtons do nothing; a null graphics only places.
#include <cstdint>
#include <vector>

#include "panels/KiriImgViewButton.h"

class Graphics;
class KiriImgView;

class KiriImgViewButtonLine {
public:
    KiriImgViewButtonLine() = default;
    virtual ~KiriImgViewButtonLine() = default;

    // Places the buttons for the view's current size, then draws them in array order.
    void DrawButtons(KiriImgView* view, Graphics* g);
    // The first visible button, in array order, whose rectangle holds the point; nullptr if none.
    KiriImgViewButtonPtr ButtonAt(int32_t x, int32_t y) const;

    // 1: along the bottom edge; any other value: along the top edge.
    int32_t Position = 0;
    // 0-based; null entries are allowed and skipped.
    std::vector<KiriImgViewButtonPtr> Buttons;
    // 1: aligned to the right side; any other value: to the left side.
    int32_t Align = 0;

protected:
    void Arrange(KiriImgView* view);
};
