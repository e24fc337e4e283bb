#pragma once
// The frame template "printFrame": a white photographic print on a soft shadow that falls right and
// below. All three pictures are PrintFrameSide square; the cells scale them to their picture size.
#include <QImage>

namespace ThemeArt {

constexpr int PrintFrameSide = 256;
// The print covers [PrintInset, PrintInset + PrintSide) on both axes; the picture shows in the
// window PrintBorder pixels inside it.
constexpr int PrintInset = 4;
constexpr int PrintSide = 232;
constexpr int PrintBorder = 14;

// frame.png: opaque RGB, the print and its shadow as they look on white.
QImage PrintFrameRGB();
// frameMask.png: black over the print, grey levels where the shadow fades, white outside.
QImage PrintFrameMask();
// pictureMask.png: black in the print's window, white elsewhere.
QImage PrintPictureMask();

}  // namespace ThemeArt
