#pragma once
// A rectangle in Core Image's space (origin bottom-left, y up), in double precision, which may
// be infinite (an image without edges). An empty extent has no area. Plain value; any thread.
#include <cmath>

#include "platform/CGGeometry.h"

struct CIExtent {
    double x = 0, y = 0, width = 0, height = 0;
    bool infinite = false;

    static CIExtent Infinite() {
        CIExtent e;
        e.infinite = true;
        return e;
    }
    static CIExtent FromCGRect(const OSLib::CGRect& r);
    // The platform's 32-bit infinite rectangle for an infinite extent.
    OSLib::CGRect ToCGRect() const;

    bool IsEmpty() const { return !infinite && !(width > 0 && height > 0); }
    double Right() const { return x + width; }
    double Top() const { return y + height; }
    // Grown by dx on the left and right and dy at the bottom and top (infinite stays infinite).
    CIExtent Inset(double dx, double dy) const;
    CIExtent Intersected(const CIExtent& other) const;
};

// A rectangle of whole pixels in Core Image's space; pixel (x, y) covers [x, x+1] × [y, y+1].
struct CIPixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    long long Area() const { return IsEmpty() ? 0 : static_cast<long long>(width) * height; }
    // The smallest pixel rectangle holding the extent (CGRectIntegral); an infinite or huge extent
    // is cut to the range of int first.
    static CIPixelRect Enclosing(const CIExtent& extent);
    CIPixelRect Intersected(const CIPixelRect& other) const;
};
