/*
 * Converts and combines continuous extents and whole-pixel rectangles. An extent comes from a Core
 * Graphics rectangle, is combined in double precision, and becomes a CIPixelRect through Enclosing
 * once pixels are needed. The infinite flag has to be tested before the coordinates, because an
 * extent made by Infinite() carries zeros in them.
 */
#include "platform/coreimage/CIExtent.h"

#include <algorithm>
#include <limits>

namespace {
// The platform's CGRectInfinite in single precision.
constexpr float kInfiniteOrigin = -8.5070591e37f;
// Twice the magnitude of the origin, which centres the rectangle on zero.
constexpr float kInfiniteSize = 1.7014118e38f;
// Pixel rectangles stay well inside int so that x + width never overflows.
constexpr double kPixelLimit = 1 << 29;
}  // namespace

CIExtent CIExtent::FromCGRect(const OSLib::CGRect& r) {
    // One huge side is enough: 1e38 by 10 becomes infinite in both directions, as 1e38 exceeds
    // half of kInfiniteSize, about 8.5e37.
    if (r.width >= kInfiniteSize * 0.5f || r.height >= kInfiniteSize * 0.5f) return Infinite();
    CIExtent e;
    e.x = r.x;
    e.y = r.y;
    e.width = r.width;
    e.height = r.height;
    return e;
}

OSLib::CGRect CIExtent::ToCGRect() const {
    if (infinite) return {kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize};
    return {float(x), float(y), float(width), float(height)};
}

CIExtent CIExtent::Inset(double dx, double dy) const {
    if (infinite) return *this;
    CIExtent e = *this;
    // The origin moves by dx while the size changes by twice that: x 10 and width 20 with dx 1
    // become x 9 and width 22.
    e.x -= dx;
    e.y -= dy;
    e.width += 2 * dx;
    e.height += 2 * dy;
    return e;
}

CIExtent CIExtent::Intersected(const CIExtent& other) const {
    if (infinite) return other;
    if (other.infinite) return *this;
    CIExtent e;
    e.x = std::max(x, other.x);
    e.y = std::max(y, other.y);
    // Extents that do not meet would give a negative size here; cutting it to 0 makes the result
    // empty.
    e.width = std::max(0.0, std::min(Right(), other.Right()) - e.x);
    e.height = std::max(0.0, std::min(Top(), other.Top()) - e.y);
    return e;
}

CIPixelRect CIPixelRect::Enclosing(const CIExtent& extent) {
    if (extent.IsEmpty()) return {};
    auto clampd = [](double v) { return std::clamp(v, -kPixelLimit, kPixelLimit); };
    // The edges are rounded outwards, not the width: x = 1.2 with width 2.5 gives left 1 and right
    // 4 (from 3.7), so three pixels.
    const double left = extent.infinite ? -kPixelLimit : clampd(std::floor(extent.x));
    const double bottom = extent.infinite ? -kPixelLimit : clampd(std::floor(extent.y));
    const double right = extent.infinite ? kPixelLimit : clampd(std::ceil(extent.Right()));
    const double top = extent.infinite ? kPixelLimit : clampd(std::ceil(extent.Top()));
    return {int(left), int(bottom), int(right - left), int(top - bottom)};
}

CIPixelRect CIPixelRect::Intersected(const CIPixelRect& other) const {
    const int left = std::max(x, other.x);
    const int bottom = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int top = std::min(y + height, other.y + other.height);
    if (right <= left || top <= bottom) return {left, bottom, 0, 0};
    return {left, bottom, right - left, top - bottom};
}
