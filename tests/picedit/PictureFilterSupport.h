/*
 * Builds opaque random pictures and ready filters, and recomputes a filter's result using only its
 * public settings and taps. A test makes a picture with Noise and a kernel with Filter, runs the
 * real filter on a clone, and compares the clone with Reference of the untouched picture. Nothing
 * is shared between calls, so a seed and a filter fully determine the expected pixels.
 */
#pragma once
// What the filter tests share: pictures of seeded noise and a plain, pixel-by-pixel reference of
// the filter (every tap read with the edge clamped, 64-bit sums, the division in double, the
// composition on the unlimited colour, each channel held to 0..255, then blended with rounding),
// against which the banded, vectorised and separable passes are checked.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "framework/Picture.h"
#include "picedit/PictureFilter.h"

namespace FilterTestSupport {

// The same seed gives the same picture on every run, since the mt19937 sequence is fixed by the
// standard. Alpha is forced to 255.
inline PicturePtr Noise(int width, int height, uint32_t seed) {
    PicturePtr picture = Picture::New(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture->Image().scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return picture;
}

inline PictureFilter Filter(int32_t size, std::initializer_list<int32_t> taps, double weight, int32_t mode = 0,
                            double amount = 0) {
    // The taps fill the table row by row from the top, and a list that is too short is padded with
    // zeros. Pass an odd size: the constructor turns 4 into 3, while the loops below would still
    // run to 4.
    PictureFilter filter(size);
    auto tap = taps.begin();
    for (int32_t row = 0; row < size; ++row)
        for (int32_t column = 0; column < size; ++column) filter.SetTap(column, row, tap == taps.end() ? 0 : *tap++);
    filter.Weight = weight;
    filter.PaintMode = mode;
    filter.Alpher = amount;
    return filter;
}

// Left undivided by 100 so that ties stay exact: (59, 0, 0) and (0, 30, 0) both give 1770.
inline int32_t Luma10(int32_t r, int32_t g, int32_t b) { return 30 * r + 59 * g + 11 * b; }

inline QImage Reference(const QImage& source, const PictureFilter& filter) {
    QImage out = source.copy();
    const int w = source.width(), h = source.height(), size = filter.FilterSize(), r = (size - 1) / 2;
    const double divisor = filter.Weight == 0 ? 1.0 : filter.Weight;
    // Truncated, not rounded: 0.25 gives 63, 0.5 gives 127, and only 1 gives 255.
    const int32_t keep = int32_t(std::clamp(filter.Alpher, 0.0, 1.0) * 255.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A 15 × 15 kernel of 65535 taps on white sums to 3,760,070,625, beyond 32 bits.
            int64_t sum[3] = {0, 0, 0};
            for (int k = 0; k < size; ++k)
                for (int l = 0; l < size; ++l) {
                    const QRgb p = source.pixel(std::clamp(x + l - r, 0, w - 1), std::clamp(y + k - r, 0, h - 1));
                    const int64_t weight = filter.Tap(l, k);
                    sum[0] += weight * qRed(p);
                    sum[1] += weight * qGreen(p);
                    sum[2] += weight * qBlue(p);
                }
            const QRgb s = source.pixel(x, y);
            const int32_t src[3] = {qRed(s), qGreen(s), qBlue(s)};
            int32_t n[3], c[3];
            // The cast truncates toward zero. The limits keep it defined, and keep the luma and
            // the multiply mode's product within 32 bits.
            for (int i = 0; i < 3; ++i) n[i] = int32_t(std::clamp(double(sum[i]) / divisor, -1.0e6, 1.0e6));
            const bool lighter = Luma10(src[0], src[1], src[2]) < Luma10(n[0], n[1], n[2]);
            const bool darker = Luma10(n[0], n[1], n[2]) < Luma10(src[0], src[1], src[2]);
            for (int i = 0; i < 3; ++i) {
                switch (filter.PaintMode) {
                case 0: c[i] = n[i]; break;
                case 1: c[i] = int32_t(double(src[i] * n[i]) / 255.0); break;
                case 2: c[i] = lighter ? n[i] : src[i]; break;
                case 3: c[i] = darker ? n[i] : src[i]; break;
                case 4: c[i] = std::abs(src[i] - n[i]); break;
                default: c[i] = src[i]; break;
                }
                // With keep at 0 this returns the held channel exactly, and with 255 the source,
                // because adding 127 never reaches the next multiple of 255.
                c[i] = (std::clamp(c[i], 0, 255) * (255 - keep) + src[i] * keep + 127) / 255;
            }
            out.setPixel(x, y, qRgba(c[0], c[1], c[2], qAlpha(s)));
        }
    return out;
}

}  // namespace FilterTestSupport
