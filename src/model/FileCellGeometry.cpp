/*
 * Pure arithmetic that turns an image size, a text line height and a cell size into whole-number
 * rectangles, with no state kept between calls. The position picks the formula in the minimum
 * sizes and in both areas, so ImgArea and TextArea need the same position, imgSize and heights or
 * the image and its name stop lining up.
 */
#include "model/FileCellGeometry.h"

#include <algorithm>

namespace FileCellGeometry {
namespace {
// n / 2 in floating point, the fraction dropped toward zero.
int32_t half(int32_t n) { return static_cast<int32_t>(n / 2.0); }
int32_t trunc(double v) { return static_cast<int32_t>(v); }
}  // namespace

int32_t LayoutPosition(int32_t imgSize) { return imgSize < 49 ? kNameBeside : kNameBelow; }

int32_t MinWidth(int32_t position, int32_t imgSize) {
    return position == kNameBeside ? imgSize + 106 : imgSize + 14;
}

int32_t MinHeight(int32_t position, int32_t imgSize, int32_t textSize) {
    return position == kNameBeside ? imgSize + 6 : imgSize + textSize + 13;
}

// Nothing holds the result at zero: a cell 10 wide gives -4 or less, so a caller must expect a
// negative size.
int32_t MaxImgSize(int32_t width, int32_t height, int32_t textSize) {
    return std::min(height - textSize - 11, width - 14);
}

CellArea ImgArea(int32_t position, int32_t imgSize, int32_t width, int32_t height, int32_t textHeight) {
    if (position == kNameBeside) return {5, half(height - imgSize), imgSize, imgSize};
    return {half(width - imgSize), half(height - imgSize - textHeight - 2), imgSize, imgSize};
}

CellArea TextArea(int32_t position, int32_t imgSize, int32_t width, int32_t height, int32_t textHeight,
                  double textWidth) {
    CellArea a;
    if (position == kNameBeside) {
        a.Height = textHeight + 2;
        // Beside a 32 image with a line height of 12, a 200 wide cell leaves 200 - 32 - 24 - 6 =
        // 138 for the name; a text 90.7 wide gets 90, starting at X 48.
        a.Width = trunc(std::min(double(width - imgSize - 2 * textHeight - 6), textWidth));
        a.X = imgSize + textHeight + 4;
        a.Y = half(height - a.Height);
    } else {
        a.Height = textHeight;
        a.Width = trunc(std::min(double(width - textHeight - 2), textWidth));
        a.X = half(width - a.Width);
        // The fraction is dropped once, after the sum: height 101, image 64 and text 12 give 12.5
        // + 64 + 2 = 78.5, so 78, while ImgArea puts the image at 11 to 75.
        a.Y = trunc((height - imgSize - textHeight) / 2.0 + imgSize + 2);
    }
    return a;
}

bool ContainsInclusive(const CellArea& area, int32_t x, int32_t y) {
    return area.X <= x && x <= area.X + area.Width && area.Y <= y && y <= area.Y + area.Height;
}

CellArea FitImage(int32_t imgSize, int32_t imgX, int32_t imgY, int32_t imageWidth, int32_t imageHeight) {
    const int32_t longer = std::max(imageWidth, imageHeight);
    if (imageWidth < 1 || imageHeight < 1) return {imgX + 1, imgY + 1, 0, 0};
    // The scale is held in single precision on purpose: 80 / 500 is 0.1599999964, so a 500 pixel
    // side comes out at 79 rows, as the cells have always been drawn.
    const float scale = float(imgSize) / float(longer);
    CellArea a;
    // A square image takes the second branch, so its height can lose a row to the scale.
    if (imageWidth < imageHeight) {
        a.Y = imgY + 1;
        a.Height = imgSize;
        a.Width = trunc(double(imageWidth) * double(scale));
        a.X = trunc(imgX + 1 + (imgSize - a.Width) * 0.5 + 0.5);
    } else {
        a.X = imgX + 1;
        a.Width = imgSize;
        a.Height = trunc(double(imageHeight) * double(scale));
        // The added 0.5 sends an odd leftover row above the image: 500 x 300 in a square of 80 is
        // 47 high, leaves 33 rows, and starts 17 below imgY + 1.
        a.Y = trunc(imgY + 1 + (imgSize - a.Height) * 0.5 + 0.5);
    }
    return a;
}
}  // namespace FileCellGeometry
