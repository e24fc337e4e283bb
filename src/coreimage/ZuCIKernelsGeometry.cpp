// Kernels that move pixels: cells (pixellate, crystallize, pointillize), mirrors (kaleidoscope,
// triangle tile) and resampling. Cell layouts are seeded from the cell's coordinates and the
// parameters only, so the same input gives the same bytes on any number of threads.
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "coreimage/ZuCIKernelSupport.h"
#include "coreimage/ZuCIKernels.h"

namespace ZuCoreImage::Kernels {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t Hash(int64_t i, int64_t j, uint32_t seed) {
    uint64_t h = uint64_t(i) * 0x9E3779B97F4A7C15ull ^ (uint64_t(j) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full ^ seed;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return uint32_t(h);
}


// The jittered cell point nearest to (x, y) on a grid of spacing g anchored at the centre.
struct Site {
    double x, y, d2;
};

Site NearestSite(double x, double y, Point anchor, double g, uint32_t seed) {
    const int64_t ci = int64_t(std::floor((x - anchor.x) / g));
    const int64_t cj = int64_t(std::floor((y - anchor.y) / g));
    Site best{0, 0, 1e300};
    for (int64_t j = cj - 1; j <= cj + 1; ++j)
        for (int64_t i = ci - 1; i <= ci + 1; ++i) {
            const uint32_t h = Hash(i, j, seed);
            const double jx = 0.1 + 0.8 * double(h & 0xffff) / 65535.0;
            const double jy = 0.1 + 0.8 * double(h >> 16) / 65535.0;
            const double sx = anchor.x + (double(i) + jx) * g, sy = anchor.y + (double(j) + jy) * g;
            const double d2 = (sx - x) * (sx - x) + (sy - y) * (sy - y);
            if (d2 < best.d2) best = {sx, sy, d2};
        }
    return best;
}

template <class F>
QImage MapPositions(const QImage& src, int64_t cost, F sampleAt) {
    if (src.isNull()) return QImage();
    QImage out = NewLike(src);
    const Rows o(out);
    ForRows(src.height(), int64_t(src.width()) * cost, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint32_t* d = o.Row(y);
            for (int x = 0; x < src.width(); ++x) d[x] = sampleAt(x + 0.5, y + 0.5);
        }
    });
    return out;
}

std::vector<std::pair<int, std::vector<float>>> Weights(int from, int to) {
    // Triangle weights as wide as one output pixel in the input (at least one input pixel).
    const double f = double(from) / to;
    const double support = std::max(1.0, f);
    auto w = std::vector<std::pair<int, std::vector<float>>>(size_t(to));
    for (int o = 0; o < to; ++o) {
        const double centre = (o + 0.5) * f;
        const int first = std::max(0, int(std::floor(centre - support)));
        const int last = std::min(from - 1, int(std::ceil(centre + support)));
        std::vector<float> ws;
        double total = 0;
        for (int i = first; i <= last; ++i) {
            const double v = std::max(0.0, 1.0 - std::fabs(i + 0.5 - centre) / support);
            ws.push_back(float(v));
            total += v;
        }
        if (total <= 0) {
            ws.assign(ws.size(), 0.0f);
            ws[std::min(ws.size() - 1, size_t(std::clamp(int(centre) - first, 0, last - first)))] = 1.0f;
            total = 1;
        }
        for (float& v : ws) v = float(v / total);
        w[size_t(o)] = {first, std::move(ws)};
    }
    return w;
}

}  // namespace

uint32_t SeedOf(double v) {
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits * 2654435761u;
}

QImage Pixellate(const QImage& src, Point center, double scale) {
    const View in(src);
    const double s = std::max(1.0, scale);
    return MapPositions(src, 1, [&](double x, double y) {
        // Each block takes the colour at its own centre; the block grid passes through the centre.
        const double bx = center.x + (std::floor((x - center.x) / s) + 0.5) * s;
        const double by = center.y + (std::floor((y - center.y) / s) + 0.5) * s;
        return in.Nearest(bx, by);
    });
}

QImage Crystallize(const QImage& src, Point center, double radius, uint32_t seed) {
    const View in(src);
    const double g = std::max(1.0, radius);
    return MapPositions(src, 9, [&](double x, double y) {
        const Site s = NearestSite(x, y, center, g, seed);
        return in.Nearest(s.x, s.y);
    });
}

QImage Pointillize(const QImage& src, Point center, double radius, uint32_t seed) {
    const View in(src);
    const double r = std::max(1.0, radius);
    const double g = 1.6 * r;
    return MapPositions(src, 9, [&](double x, double y) -> uint32_t {
        const Site s = NearestSite(x, y, center, g, seed ^ 0x5bd1e995u);
        // Dots of the colour under their centre on white paper, their rims smoothed over a pixel.
        const double coverage = std::clamp(r - std::sqrt(s.d2) + 0.5, 0.0, 1.0);
        if (coverage <= 0) return 0xffffffffu;
        const Px dot = Unpack(in.Nearest(s.x, s.y));
        const float k = float(coverage), paper = 255.0f * (1.0f - k);
        return Pack(dot.r * k + paper, dot.g * k + paper, dot.b * k + paper, dot.a * k + paper);
    });
}

QImage Kaleidoscope(const QImage& src, Point center, int count, double angle) {
    const View in(src);
    const double wedge = 2.0 * kPi / std::max(1, count);
    return MapPositions(src, 4, [&](double x, double y) {
        // Polar angle counter-clockwise on the screen (rows grow downwards).
        const double dx = x - center.x, dy = center.y - y;
        const double r = std::sqrt(dx * dx + dy * dy);
        double t = std::fmod(std::atan2(dy, dx) - angle, wedge);
        if (t < 0) t += wedge;
        if (t > wedge / 2) t = wedge - t;
        const double a = t + angle;
        const Px p = in.Bilinear(center.x + r * std::cos(a), center.y - r * std::sin(a));
        return Pack(p.r, p.g, p.b, p.a);
    });
}

QImage TriangleTile(const QImage& src, Point center, double angle, double width) {
    const View in(src);
    const double w = std::max(1.0, width);
    const double c = std::cos(angle), s = std::sin(angle);
    const double h = w * std::sqrt(3.0) / 2.0;
    return MapPositions(src, 4, [&](double x, double y) {
        // Into the frame of the tiles (y up), then onto the triangle lattice's coordinates.
        const double dx = x - center.x, dy = center.y - y;
        const double u = c * dx + s * dy, v = -s * dx + c * dy;
        const double b = v / h;
        const double a = u / w - b / 2.0;
        double fa = a - std::floor(a), fb = b - std::floor(b);
        if (fa + fb > 1.0) fa = 1.0 - fa, fb = 1.0 - fb;  // the other half of the rhombus, turned
        const double lu = fa * w + fb * w / 2.0, lv = fb * h;
        const double sx = c * lu - s * lv, sy = s * lu + c * lv;
        const Px p = in.Bilinear(center.x + sx, center.y - sy);
        return Pack(p.r, p.g, p.b, p.a);
    });
}

QImage Resample(const QImage& src, int width, int height) {
    if (src.isNull() || width < 1 || height < 1) return QImage();
    if (width == src.width() && height == src.height()) return src.copy();
    const auto wx = Weights(src.width(), width);
    const auto wy = Weights(src.height(), height);
    // Rows first into floats of the new width, then columns.
    std::vector<float> tmp(size_t(width) * src.height() * 4);
    const View in(src);
    ForRows(src.height(), width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* s = in.Row(y);
            float* t = tmp.data() + size_t(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                const auto& [i0, ws] = wx[size_t(x)];
                float acc[4] = {};
                for (size_t k = 0; k < ws.size(); ++k) {
                    const Px p = Unpack(s[i0 + int(k)]);
                    acc[0] += ws[k] * p.b, acc[1] += ws[k] * p.g, acc[2] += ws[k] * p.r, acc[3] += ws[k] * p.a;
                }
                for (int l = 0; l < 4; ++l) t[x * 4 + l] = acc[l];
            }
        }
    });
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) throw std::bad_alloc();
    const Rows o(out);
    ForRows(height, width, [&](int first, int end) {
        std::vector<float> acc(size_t(width) * 4);
        for (int y = first; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const auto& [j0, ws] = wy[size_t(y)];
            for (size_t k = 0; k < ws.size(); ++k) {
                const float* t = tmp.data() + size_t(j0 + int(k)) * width * 4;
                const float wk = ws[k];
                for (int l = 0; l < width * 4; ++l) acc[size_t(l)] += wk * t[l];
            }
            uint32_t* d = o.Row(y);
            for (int x = 0; x < width; ++x) d[x] = Pack(acc[size_t(x) * 4 + 2], acc[size_t(x) * 4 + 1], acc[size_t(x) * 4], acc[size_t(x) * 4 + 3]);
        }
    });
    return out;
}

}  // namespace ZuCoreImage::Kernels
