#pragma once
// FileCellGeometry: the size rules and areas of a file cell (TavraFileView) as plain functions
// of numbers, so the cell's layout is the same wherever it is measured and drawn.
//
// A cell shows a square image area of S (ImgSize) points and the item's name either below the
// image (Position 0, S above 48) or beside it (Position 1, S of 48 or less). T is the text line
// height, SW the text width (fractional). Halves and fractional results drop their fraction
// toward zero. Areas are relative to the cell's top left corner; a cell smaller than its image
// gives negative offsets and widths, answered as they are.
// Threads: any. Failures: none.
#include <cstdint>

namespace FileCellGeometry {
constexpr int32_t kNameBelow = 0;
constexpr int32_t kNameBeside = 1;

struct CellArea {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend constexpr bool operator==(const CellArea&, const CellArea&) = default;
};

// kNameBeside when imgSize is below 49, else kNameBelow.
int32_t LayoutPosition(int32_t imgSize);
// The smallest cell that shows an image of imgSize with its name.
int32_t MinWidth(int32_t position, int32_t imgSize);
int32_t MinHeight(int32_t position, int32_t imgSize, int32_t textSize);
// The largest image that fits a cell of width x height, whatever the layout.
int32_t MaxImgSize(int32_t width, int32_t height, int32_t textSize);
// The image square.
CellArea ImgArea(int32_t position, int32_t imgSize, int32_t width, int32_t height, int32_t textHeight);
// The name area of a text textWidth wide: as wide as the text, up to the room the layout leaves.
CellArea TextArea(int32_t position, int32_t imgSize, int32_t width, int32_t height, int32_t textHeight,
                  double textWidth);
// Whether (x, y) lies in the area, all four edges included (x = X + Width counts).
bool ContainsInclusive(const CellArea& area, int32_t x, int32_t y);
// Where an image of imageWidth x imageHeight goes inside the framed square whose frame starts at
// (imgX, imgY): scaled (single-precision scale) so that its longer side is imgSize and centred
// on the other axis, one pixel inside the frame. An image without pixels gets an empty area.
CellArea FitImage(int32_t imgSize, int32_t imgX, int32_t imgY, int32_t imageWidth, int32_t imageHeight);
}  // namespace FileCellGeometry
