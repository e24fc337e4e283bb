#pragma once
// Helpers shared by the kernel sources: row bands on the editing pool, pixel packing, edge-clamped
// sampling.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>

#include "picedit/PicEditBands.h"

namespace ZuCoreImage::Kernels {

inline QImage NewLike(const QImage& src) {
    QImage out(src.width(), src.height(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) throw std::bad_alloc();
    return out;
}

// Runs work(first, end) over the rows in bands on the editing pool and the calling thread.
inline void ForRows(int rows, int64_t pixelsPerRow, const std::function<void(int, int)>& work) {
    PicEditBands::Run(rows, 4, pixelsPerRow, [&](int32_t a, int32_t b) { work(a, b); }, nullptr, {});
}

struct Px {
    float b, g, r, a;  // premultiplied, 0..255
};

inline Px Unpack(uint32_t p) {
    return {float(p & 0xff), float((p >> 8) & 0xff), float((p >> 16) & 0xff), float(p >> 24)};
}

inline uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Packs premultiplied components, keeping every colour at or below its alpha.
inline uint32_t Pack(float r, float g, float b, float a) {
    const uint8_t A = ToByte(a);
    const float fa = float(A);
    return (uint32_t(A) << 24) | (uint32_t(ToByte(std::min(r, fa))) << 16) | (uint32_t(ToByte(std::min(g, fa))) << 8) |
           uint32_t(ToByte(std::min(b, fa)));
}

struct View {
    explicit View(const QImage& image)
        : bits(image.constBits()), stride(image.bytesPerLine()), w(image.width()), h(image.height()) {}
    const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(bits + qsizetype(y) * stride); }
    uint32_t At(int x, int y) const {
        return Row(std::clamp(y, 0, h - 1))[std::clamp(x, 0, w - 1)];
    }
    // Nearest pixel to a position (pixel centres at n + 0.5).
    uint32_t Nearest(double x, double y) const {
        return At(int(std::floor(std::clamp(x, -1e9, 1e9))), int(std::floor(std::clamp(y, -1e9, 1e9))));
    }
    // Bilinear sample at a position, edges extended.
    Px Bilinear(double x, double y) const {
        x = std::clamp(x - 0.5, -1.0, double(w)) ;
        y = std::clamp(y - 0.5, -1.0, double(h));
        const int x0 = int(std::floor(x));
        const int y0 = int(std::floor(y));
        const float fx = float(x - x0);
        const float fy = float(y - y0);
        const Px a = Unpack(At(x0, y0)), b = Unpack(At(x0 + 1, y0)), c = Unpack(At(x0, y0 + 1)),
                 d = Unpack(At(x0 + 1, y0 + 1));
        auto mix = [&](float p, float q, float s, float t) {
            const float top = p + (q - p) * fx;
            const float bottom = s + (t - s) * fx;
            return top + (bottom - top) * fy;
        };
        return {mix(a.b, b.b, c.b, d.b), mix(a.g, b.g, c.g, d.g), mix(a.r, b.r, c.r, d.r), mix(a.a, b.a, c.a, d.a)};
    }
    const uchar* bits;
    qsizetype stride;
    int w;
    int h;
};

struct Rows {
    explicit Rows(QImage& image) : bits(image.bits()), stride(image.bytesPerLine()) {}
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride); }
    uchar* bits;
    qsizetype stride;
};

// A new picture of src's size whose pixels are fn(src's pixel), in row bands.
template <class Fn>
QImage MapPixels(const QImage& src, Fn fn) {
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    ForRows(src.height(), src.width(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* s = in.Row(y);
            uint32_t* d = o.Row(y);
            for (int x = 0; x < src.width(); ++x) d[x] = fn(s[x]);
        }
    });
    return out;
}

// A new picture whose pixels are fn(first's pixel, second's pixel) of two pictures of one size.
template <class Fn>
QImage CombinePixels(const QImage& first, const QImage& second, Fn fn) {
    QImage out = NewLike(first);
    const View a(first), b(second);
    const Rows o(out);
    ForRows(first.height(), first.width(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uint32_t* ar = a.Row(y);
            const uint32_t* br = b.Row(y);
            uint32_t* d = o.Row(y);
            for (int x = 0; x < first.width(); ++x) d[x] = fn(ar[x], br[x]);
        }
    });
    return out;
}

}  // namespace ZuCoreImage::Kernels
