// The directional blurs by their definitions (see BlurReferences.h).
#include "BlurReferences.h"

#include "CoreImageTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace CoreImageTest {

namespace Kernels = ZuCoreImage::Kernels;

namespace {

// Adds the bilinear sample at (sx, sy), inside the picture, to each channel's sum.
void AddBilinear(const QImage& src, double sx, double sy, double sum[4]) {
    // Callers clamp sx and sy to the picture first, so truncation acts as floor and only the right
    // and lower neighbours need a bound.
    const int x0 = int(sx), y0 = int(sy), x1 = std::min(x0 + 1, src.width() - 1), y1 = std::min(y0 + 1, src.height() - 1);
    const double fx = sx - x0, fy = sy - y0;
    const QRgb* top = reinterpret_cast<const QRgb*>(src.constScanLine(y0));
    const QRgb* bottom = reinterpret_cast<const QRgb*>(src.constScanLine(y1));
    const QRgb p00 = top[x0], p10 = top[x1], p01 = bottom[x0], p11 = bottom[x1];
    for (int l = 0; l < 4; ++l) {
        const int shift = 8 * l;
        const double a = (p00 >> shift) & 0xff, b = (p10 >> shift) & 0xff;
        const double c = (p01 >> shift) & 0xff, d = (p11 >> shift) & 0xff;
        const double upper = a + (b - a) * fx, lower = c + (d - c) * fx;
        sum[l] += upper + (lower - upper) * fy;
    }
}

// The mean of n samples' sums, rounded, as a pixel.
QRgb MeanPixel(const double sum[4], int n) {
    // Sums run from the pixel's lowest byte up (blue, green, red, alpha), hence the order 2, 1, 0,
    // 3 below.
    int c[4];
    for (int l = 0; l < 4; ++l) c[l] = int(std::lround(sum[l] / n));
    return qRgba(c[2], c[1], c[0], c[3]);
}

}  // namespace

// Averages 401 evenly spaced samples on a line through each pixel, reaching radius to both sides,
// with angle in radians. Samples past an edge take the edge's value.
QImage PathMean(const QImage& src, double radius, double angle) {
    // Rows grow downward, so the sine is negated to make a positive angle turn counterclockwise.
    const double dx = std::cos(angle), dy = -std::sin(angle);
    const int n = 401, w = src.width(), h = src.height();
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum[4] = {};
            for (int k = 0; k < n; ++k) {
                // k = 0 gives -radius, k = 200 the pixel itself and k = 400 +radius.
                const double t = -radius + 2.0 * radius * k / (n - 1);
                AddBilinear(src, std::clamp(x + t * dx, 0.0, w - 1.0), std::clamp(y + t * dy, 0.0, h - 1.0), sum);
            }
            out.setPixel(x, y, MeanPixel(sum, n));
        }
    return out;
}

QImage StreakMean(const QImage& src, Kernels::Point center, double amount) {
    const int n = 161, w = src.width(), h = src.height();
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5, dx = center.x - px, dy = center.y - py;
            // The streak stops at the centre: with amount 20, a pixel 3 away gets a streak of 3.
            const double dist = std::hypot(dx, dy), len = std::min(amount, dist);
            double sum[4] = {};
            for (int k = 0; k < n; ++k) {
                // t is a fraction of the way to the centre: at distance 40 with amount 10 it runs
                // from 0 to 0.25. A pixel on the centre would divide zero by zero.
                const double t = dist > 0 ? len * k / (n - 1) / dist : 0.0;
                AddBilinear(src, std::clamp(px + t * dx - 0.5, 0.0, w - 1.0), std::clamp(py + t * dy - 0.5, 0.0, h - 1.0), sum);
            }
            out.setPixel(x, y, MeanPixel(sum, n));
        }
    return out;
}

QImage ZoomByDefinition(const QImage& src, Kernels::Point center, double amount) {
    // Written as a negation so that a NaN amount also returns the source.
    if (!(amount >= 0.5)) return src;
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    auto channel = [&](int x, int y, int l) {
        return double((PixelAt(src, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)) >> (8 * l)) & 0xff);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5, dx = center.x - px, dy = center.y - py;
            const double dist = std::sqrt(dx * dx + dy * dy), len = std::min(amount, dist);
            // Also keeps a zero dist out of the divisions below.
            if (len < 0.5) {
                reinterpret_cast<uint32_t*>(out.scanLine(y))[x] = PixelAt(src, x, y);
                continue;
            }
            // About one sample per pixel of streak: 5.4 gives 7 and 22.9 gives 24. Beyond 47 the
            // count stays 48 and the spacing widens.
            const int n = std::clamp(int(std::ceil(len)) + 1, 2, 48);
            double sum[4] = {};
            for (int k = 0; k < n; ++k) {
                const double sx = px + dx / dist * len * k / (n - 1) - 0.5, sy = py + dy / dist * len * k / (n - 1) - 0.5;
                // A centre outside the picture can make sx negative: -0.3 must give column -1 and
                // fraction 0.7, which truncation would not.
                const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
                const double fx = sx - x0, fy = sy - y0;
                for (int l = 0; l < 4; ++l) {
                    const double top = channel(x0, y0, l) + (channel(x0 + 1, y0, l) - channel(x0, y0, l)) * fx;
                    const double bottom = channel(x0, y0 + 1, l) + (channel(x0 + 1, y0 + 1, l) - channel(x0, y0 + 1, l)) * fx;
                    sum[l] += top + (bottom - top) * fy;
                }
            }
            uint32_t c[4];
            for (int l = 0; l < 4; ++l) c[l] = uint32_t(std::lround(std::clamp(sum[l] / n, 0.0, 255.0)));
            // Premultiplied colours may not exceed their alpha.
            for (int l = 0; l < 3; ++l) c[l] = std::min(c[l], c[3]);
            reinterpret_cast<uint32_t*>(out.scanLine(y))[x] = (c[3] << 24) | (c[2] << 16) | (c[1] << 8) | c[0];
        }
    return out;
}

}  // namespace CoreImageTest
