#pragma once
// Pixels of a rectangle of Core Image's space as premultiplied RGBA floats (0..1). Row 0 is the
// bottom row of the rectangle (y up), as Core Image counts. A new buffer is transparent.
// Sampling outside the rectangle reads transparent. Owned by its maker; one thread at a time.
#include <cstddef>
#include <vector>

#include "platform/coreimage/CIExtent.h"

struct CIPixel {
    float r = 0, g = 0, b = 0, a = 0;
};

class CIPixelBuffer {
public:
    CIPixelBuffer() = default;
    // Allocates the rectangle (std::bad_alloc when memory runs out).
    explicit CIPixelBuffer(const CIPixelRect& rect);

    const CIPixelRect& Rect() const { return m_rect; }
    // The pixel at Core Image coordinates (x, y); must lie inside Rect().
    CIPixel& At(int x, int y) { return m_pixels[index(x, y)]; }
    const CIPixel& At(int x, int y) const { return m_pixels[index(x, y)]; }
    // Transparent outside Rect().
    CIPixel Get(int x, int y) const;
    // Bilinear sample at a point of Core Image space (pixel centres lie at +0.5).
    CIPixel Sample(double x, double y) const;
    // One row (y), Rect().width pixels.
    CIPixel* Row(int y) { return &m_pixels[index(m_rect.x, y)]; }
    const CIPixel* Row(int y) const { return &m_pixels[index(m_rect.x, y)]; }

private:
    size_t index(int x, int y) const {
        return size_t(y - m_rect.y) * size_t(m_rect.width) + size_t(x - m_rect.x);
    }

    CIPixelRect m_rect;
    std::vector<CIPixel> m_pixels;
};
