/*
 * Stores pixels row by row from the bottom and reads them at whole or fractional positions. Sample
 * goes through the bounds-checked Get, so a point near the edge blends with transparent pixels
 * instead of reading past the storage.
 */
#include "platform/coreimage/CIPixelBuffer.h"

#include <cmath>

CIPixelBuffer::CIPixelBuffer(const CIPixelRect& rect) : m_rect(rect) {
    if (rect.IsEmpty()) {
        // A zero size makes the bounds check in Get reject every point, so the empty storage is
        // not read there.
        m_rect.width = m_rect.height = 0;
        return;
    }
    m_pixels.resize(size_t(rect.Area()));
}

CIPixel CIPixelBuffer::Get(int x, int y) const {
    if (x < m_rect.x || y < m_rect.y || x >= m_rect.x + m_rect.width || y >= m_rect.y + m_rect.height) return {};
    return m_pixels[index(x, y)];
}

CIPixel CIPixelBuffer::Sample(double x, double y) const {
    // Shifts pixel centres onto whole numbers: x = 3.75 gives fx = 3.25, so pixel 3 weighs 0.75
    // and pixel 4 weighs 0.25.
    const double fx = x - 0.5;
    const double fy = y - 0.5;
    const double x0d = std::floor(fx);
    const double y0d = std::floor(fy);
    // Far outside: transparent, and no int overflow below.
    if (!(x0d > m_rect.x - 2.0 && x0d < double(m_rect.x) + m_rect.width + 1.0 && y0d > m_rect.y - 2.0 &&
          y0d < double(m_rect.y) + m_rect.height + 1.0))
        return {};
    const int x0 = int(x0d);
    const int y0 = int(y0d);
    const float tx = float(fx - x0d);
    const float ty = float(fy - y0d);
    const CIPixel p00 = Get(x0, y0), p10 = Get(x0 + 1, y0), p01 = Get(x0, y0 + 1), p11 = Get(x0 + 1, y0 + 1);
    const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
    return {p00.r * w00 + p10.r * w10 + p01.r * w01 + p11.r * w11,
            p00.g * w00 + p10.g * w10 + p01.g * w01 + p11.g * w11,
            p00.b * w00 + p10.b * w10 + p01.b * w01 + p11.b * w11,
            p00.a * w00 + p10.a * w10 + p01.a * w01 + p11.a * w11};
}
