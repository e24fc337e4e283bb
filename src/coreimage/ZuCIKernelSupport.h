#pragma once
// Helpers shared by the kernel sources: row bands on the editing pool, pixel packing, edge-clamped
// sampling.
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "coreimage/ZuCIKernels.h"
#include "imaging/PixelPool.h"
#include "picedit/PicEditBands.h"

namespace ZuCoreImage::Kernels {

// Premultiplied pixels not written yet. Large ones come from the pixel pool: a render's buffers go
// back to it when dropped and the next render of that size takes them again, without the page
// faults of fresh memory (on our machines they cost as much as a simple kernel's arithmetic).
inline QImage NewPixels(int width, int height) {
    QImage out = PixelPool::Take(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) throw std::bad_alloc();
    return out;
}

inline QImage NewLike(const QImage& src) { return NewPixels(src.width(), src.height()); }

// Runs work(first, end) over the rows in bands on the editing pool and the calling thread.
inline void ForRows(int rows, int64_t pixelsPerRow, const std::function<void(int, int)>& work) {
    PicEditBands::Run(rows, 4, pixelsPerRow, [&](int32_t a, int32_t b) { work(a, b); }, nullptr, {});
}

// Whether every pixel of an ARGB32 picture (either form) has alpha 255; false for other formats.
inline bool AllOpaque(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    std::atomic<bool> opaque{true};
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    const int w = image.width();
    ForRows(image.height(), w / 4, [&](int first, int end) {
        for (int y = first; y < end && opaque.load(std::memory_order_relaxed); ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(bits + qsizetype(y) * stride);
            uint32_t all = 0xffffffffu;
            for (int x = 0; x < w; ++x) all &= row[x];
            if ((all >> 24) != 0xffu) opaque.store(false, std::memory_order_relaxed);
        }
    });
    return opaque.load();
}

// floor for values well inside the 64-bit range, without a library call (the baseline instruction
// set has no rounding instruction).
inline int64_t Floor(double v) {
    const int64_t t = int64_t(v);
    return double(t) > v ? t - 1 : t;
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

#ifdef __SSE2__
// Pack for blue, green, red, alpha lanes of a vector: the same bytes.
inline uint32_t PackLanes(__m128 bgra) {
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const __m128 alpha = _mm_shuffle_ps(bgra, bgra, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 A = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_max_ps(alpha, zero), top), half)));
    // min(alpha, A) rounds to A again, so the alpha lane comes out as A.
    const __m128 kept = _mm_min_ps(_mm_max_ps(_mm_min_ps(bgra, A), zero), top);
    const __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(kept, half));
    const __m128i words = _mm_packs_epi32(bytes, bytes);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The bytes of a pixel as blue, green, red, alpha lanes.
inline __m128 UnpackLanes(uint32_t p) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero));
}
#endif

struct View {
    explicit View(const QImage& image)
        : bits(image.constBits()), stride(image.bytesPerLine()), w(image.width()), h(image.height()) {}
    View(const uint32_t* pixels, int width, int height)
        : bits(reinterpret_cast<const uchar*>(pixels)), stride(qsizetype(width) * 4), w(width), h(height) {}
    const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(bits + qsizetype(y) * stride); }
    uint32_t At(int x, int y) const {
        return Row(std::clamp(y, 0, h - 1))[std::clamp(x, 0, w - 1)];
    }
    // Nearest pixel to a position (pixel centres at n + 0.5).
    uint32_t Nearest(double x, double y) const {
        return At(int(Floor(std::clamp(x, -1e9, 1e9))), int(Floor(std::clamp(y, -1e9, 1e9))));
    }
    // Bilinear sample at a position, edges extended. The blurs take dozens per pixel: no library
    // floor, the four neighbours read straight from their rows away from the edges, and (SSE2) the
    // channels mixed side by side in one vector.
    Px Bilinear(double x, double y) const {
        float fx, fy;
        uint32_t pa, pb, pc, pd;
        Neighbours(x, y, fx, fy, pa, pb, pc, pd);
        const Px a = Unpack(pa), b = Unpack(pb), c = Unpack(pc), d = Unpack(pd);
        auto mix = [&](float p, float q, float s, float t) {
            const float top = p + (q - p) * fx;
            const float bottom = s + (t - s) * fx;
            return top + (bottom - top) * fy;
        };
        return {mix(a.b, b.b, c.b, d.b), mix(a.g, b.g, c.g, d.g), mix(a.r, b.r, c.r, d.r), mix(a.a, b.a, c.a, d.a)};
    }
#ifdef __SSE2__
    // The same sample as blue, green, red, alpha lanes of a vector.
    __m128 BilinearLanes(double x, double y) const {
        float fx, fy;
        uint32_t pa, pb, pc, pd;
        Neighbours(x, y, fx, fy, pa, pb, pc, pd);
        const __m128i zero = _mm_setzero_si128();
        auto expand = [&zero](uint32_t p) {
            const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero);
            return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero));
        };
        const __m128 a = expand(pa), b = expand(pb), c = expand(pc), d = expand(pd);
        const __m128 vx = _mm_set1_ps(fx), vy = _mm_set1_ps(fy);
        const __m128 top = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), vx));
        const __m128 bottom = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), vx));
        return _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), vy));
    }
#endif
    void Neighbours(double x, double y, float& fx, float& fy, uint32_t& pa, uint32_t& pb, uint32_t& pc, uint32_t& pd) const {
        x = std::clamp(x - 0.5, -1.0, double(w));
        y = std::clamp(y - 0.5, -1.0, double(h));
        const int x0 = int(x + 1.0) - 1;  // floor, x being at least -1
        const int y0 = int(y + 1.0) - 1;
        fx = float(x - x0);
        fy = float(y - y0);
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
            const uint32_t* r0 = Row(y0) + x0;
            const uint32_t* r1 = Row(y0 + 1) + x0;
            pa = r0[0], pb = r0[1], pc = r1[0], pd = r1[1];
        } else {
            pa = At(x0, y0), pb = At(x0 + 1, y0), pc = At(x0, y0 + 1), pd = At(x0 + 1, y0 + 1);
        }
    }
    const uchar* bits;
    qsizetype stride;
    int w;
    int h;
};

#ifdef __SSE2__
// Whether the processor has AVX2 (asked once).
inline bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// UseEightAtOnce's switch.
inline std::atomic<bool> eightAtOnceOn{true};

// ToByte for eight values.
__attribute__((target("avx2"))) inline __m256i Byte8(__m256 x) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvttps_epi32(_mm256_add_ps(clamped, _mm256_set1_ps(0.5f)));
}

// Eight bytes as eight floats; and eight floats as they are, so that a loop can read either.
__attribute__((target("avx2"))) inline __m256 Floats8(const uchar* bytes) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes))));
}
__attribute__((target("avx2"))) inline __m256 Floats8(const float* values) { return _mm256_loadu_ps(values); }

// Pack for eight pixels' channels (blue, green, red, alpha), lane by lane the same bytes.
__attribute__((target("avx2"))) inline __m256i Pack8(const __m256* v) {
    const __m256i a = Byte8(v[3]);
    const __m256 fa = _mm256_cvtepi32_ps(a);
    const __m256i r = Byte8(_mm256_min_ps(v[2], fa)), g = Byte8(_mm256_min_ps(v[1], fa)), b = Byte8(_mm256_min_ps(v[0], fa));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)), _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

// Channel c (0 blue .. 3 alpha) of eight pixels as floats.
__attribute__((target("avx2"))) inline __m256 ChannelOf8(__m256i pixels, int c) {
    return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srl_epi32(pixels, _mm_cvtsi32_si128(8 * c)), _mm256_set1_epi32(0xff)));
}

// Eight coordinates clamped to 0 .. last.
__attribute__((target("avx2"))) inline __m256i ClampTo8(__m256i v, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), last);
}

// View::BilinearLanes packed by PackLanes at eight positions, x[0] and y[0] holding the first four,
// lane by lane the same operations, so the same bytes (edges extended: the four neighbours'
// coordinates clamped into the picture, which inside it leaves them as they are). The offsets are
// 32-bit pixel counts (EightFit).
__attribute__((target("avx2"))) inline __m256i BilinearPacked8(const View& in, const __m256d* x, const __m256d* y) {
    const __m256d half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0), less = _mm256_set1_pd(-1.0);
    __m128i ix[2], iy[2];
    __m128 fx[2], fy[2];
    for (int h = 0; h < 2; ++h) {
        // clamp(v - 0.5, -1, side), then its floor (v + 1 being at least 0) and the fraction.
        const __m256d cx = _mm256_max_pd(_mm256_min_pd(_mm256_sub_pd(x[h], half), _mm256_set1_pd(double(in.w))), less);
        const __m256d cy = _mm256_max_pd(_mm256_min_pd(_mm256_sub_pd(y[h], half), _mm256_set1_pd(double(in.h))), less);
        ix[h] = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(cx, one)), _mm_set1_epi32(1));
        iy[h] = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(cy, one)), _mm_set1_epi32(1));
        fx[h] = _mm256_cvtpd_ps(_mm256_sub_pd(cx, _mm256_cvtepi32_pd(ix[h])));
        fy[h] = _mm256_cvtpd_ps(_mm256_sub_pd(cy, _mm256_cvtepi32_pd(iy[h])));
    }
    const __m256i lastX = _mm256_set1_epi32(in.w - 1), lastY = _mm256_set1_epi32(in.h - 1);
    const __m256i x0 = _mm256_set_m128i(ix[1], ix[0]), y0 = _mm256_set_m128i(iy[1], iy[0]), step = _mm256_set1_epi32(1);
    const __m256i xa = ClampTo8(x0, lastX), xb = ClampTo8(_mm256_add_epi32(x0, step), lastX);
    const __m256i line = _mm256_set1_epi32(int(in.stride / 4));
    const __m256i ra = _mm256_mullo_epi32(ClampTo8(y0, lastY), line), rb = _mm256_mullo_epi32(ClampTo8(_mm256_add_epi32(y0, step), lastY), line);
    const int* bits = reinterpret_cast<const int*>(in.bits);
    __m256i pa, pb, pc, pd;
    // Every left neighbour 0 .. w - 2 (none clamped): each row's two neighbours are one 64-bit read,
    // eight lanes' reads one at a time (cheaper than gathering each neighbour).
    const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(x0, _mm256_set1_epi32(-1)), _mm256_cmpgt_epi32(_mm256_set1_epi32(in.w - 1), x0));
    if (_mm256_movemask_epi8(inside) == -1) {
        alignas(32) int top[8], bottom[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(top), _mm256_add_epi32(ra, xa));
        _mm256_store_si256(reinterpret_cast<__m256i*>(bottom), _mm256_add_epi32(rb, xa));
        const auto pairs = [bits](const int* at, int l) {
            const __m128d one = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + at[l])));
            return _mm_castpd_ps(_mm_loadh_pd(one, reinterpret_cast<const double*>(bits + at[l + 1])));
        };
        // Lanes 0, 1, 4, 5 and 2, 3, 6, 7, each a left and a right neighbour: the left ones and
        // the right ones in lane order.
        const __m256 t0 = _mm256_set_m128(pairs(top, 4), pairs(top, 0)), t1 = _mm256_set_m128(pairs(top, 6), pairs(top, 2));
        const __m256 b0 = _mm256_set_m128(pairs(bottom, 4), pairs(bottom, 0)), b1 = _mm256_set_m128(pairs(bottom, 6), pairs(bottom, 2));
        pa = _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(2, 0, 2, 0)));
        pb = _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 1, 3, 1)));
        pc = _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)));
        pd = _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1)));
    } else {
        pa = _mm256_i32gather_epi32(bits, _mm256_add_epi32(ra, xa), 4), pb = _mm256_i32gather_epi32(bits, _mm256_add_epi32(ra, xb), 4);
        pc = _mm256_i32gather_epi32(bits, _mm256_add_epi32(rb, xa), 4), pd = _mm256_i32gather_epi32(bits, _mm256_add_epi32(rb, xb), 4);
    }
    const __m256 vx = _mm256_set_m128(fx[1], fx[0]), vy = _mm256_set_m128(fy[1], fy[0]);
    __m256 v[4];
    for (int c = 0; c < 4; ++c) {
        const __m256 a = ChannelOf8(pa, c), b = ChannelOf8(pb, c), cc = ChannelOf8(pc, c), d = ChannelOf8(pd, c);
        const __m256 top = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), vx));
        const __m256 bottom = _mm256_add_ps(cc, _mm256_mul_ps(_mm256_sub_ps(d, cc), vx));
        v[c] = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), vy));
    }
    return Pack8(v);
}

// Whether eight at once may run on the picture: offsets are 32-bit pixel counts.
inline bool EightFit(const View& in) { return in.stride % 4 == 0 && double(in.stride / 4) * in.h < 2e9; }

// One channel (at the shift) of eight premultiplied pixels over their alpha fa, times 255 / alpha
// (k), rounded, as UnpremultiplyRow works it out.
__attribute__((target("avx2"))) inline __m256i Unpremultiplied8(__m256i p, int shift, __m256 fa, __m256 k) {
    // The channel's byte of each pixel, the others cleared: one shuffle.
    const int at = shift / 8;
    const __m256i byteOf = _mm256_setr_epi32(int(0x80808000u) | at, int(0x80808004u) | at, int(0x80808008u) | at, int(0x8080800cu) | at,
                                             int(0x80808000u) | at, int(0x80808004u) | at, int(0x80808008u) | at, int(0x8080800cu) | at);
    const __m256i channel = shift == 0 ? _mm256_and_si256(p, _mm256_set1_epi32(0xff)) : _mm256_shuffle_epi8(p, byteOf);
    const __m256 c = _mm256_min_ps(_mm256_cvtepi32_ps(channel), fa);
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, k), _mm256_set1_ps(0.5f)));
}

// 255 / alpha of eight alphas a, as UnpremultiplyRow's table holds it (a clear pixel's colours are
// 0 whatever they are divided by: it takes 255).
__attribute__((target("avx2"))) inline __m256 Reciprocals8(__m256i a) {
    return _mm256_div_ps(_mm256_set1_ps(255.0f), _mm256_max_ps(_mm256_cvtepi32_ps(a), _mm256_set1_ps(1.0f)));
}

// UnpremultiplyRow's colours of eight premultiplied pixels p of alphas a, k their Reciprocals8:
// white where clear, their alpha bytes 0.
__attribute__((target("avx2"))) inline __m256i UnpremultipliedColours8(__m256i p, __m256i a, __m256 k) {
    const __m256 fa = _mm256_cvtepi32_ps(a);
    // A clear pixel's colours come out 0 (each at most its alpha, 0): it is made white afterwards.
    const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(Unpremultiplied8(p, 16, fa, k), 16), _mm256_slli_epi32(Unpremultiplied8(p, 8, fa, k), 8)),
                                        Unpremultiplied8(p, 0, fa, k));
    const __m256i clear = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    return _mm256_or_si256(out, _mm256_and_si256(clear, _mm256_set1_epi32(0x00ffffff)));
}

// The same pixels as a picture's colours (opaque) and their levels (255 - alpha) into m[0 .. 7]
// (a: their alphas, k: Reciprocals8 of them).
__attribute__((target("avx2"))) inline __m256i PlacedPixels8(__m256i p, uchar* m, __m256i a, __m256 k) {
    // The levels' low bytes, four from each half, side by side.
    const __m256i level = _mm256_shuffle_epi8(_mm256_sub_epi32(_mm256_set1_epi32(255), a), _mm256_set1_epi32(0x0c080400));
    const __m256i two = _mm256_permutevar8x32_epi32(level, _mm256_setr_epi32(0, 4, 8, 12, 0, 0, 0, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(m), _mm256_castsi256_si128(two));
    return _mm256_or_si256(UnpremultipliedColours8(p, a, k), _mm256_set1_epi32(int(0xff000000u)));
}

// Whether eight alphas are all 255: such pixels are their own straight colours (each times
// 255 / 255, 1 exactly, rounded back to itself).
__attribute__((target("avx2"))) inline bool AllOpaque8(__m256i a) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255))) == -1;
}

// Along a row, eight alphas after eight: k becomes Reciprocals8(a) unless a are the alphas last
// divided out (`last`, all -1 at first), whose k it holds: the same numbers, without a division.
__attribute__((target("avx2"))) inline void KeepReciprocals8(__m256i a, __m256i& last, __m256& k) {
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, last)) == -1) return;
    k = Reciprocals8(a);
    last = a;
}

// PlacedPixels8 of eight pixels after eight along a row: eight opaque ones are their own colours,
// their levels 0; the others take their reciprocals as KeepReciprocals8 keeps them.
__attribute__((target("avx2"))) inline __m256i PlacedPixelsAlong8(__m256i p, uchar* m, __m256i& last, __m256& k) {
    const __m256i a = _mm256_srli_epi32(p, 24);
    if (AllOpaque8(a)) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(m), _mm_setzero_si128());
        return p;
    }
    KeepReciprocals8(a, last, k);
    return PlacedPixels8(p, m, a, k);
}
#endif

// Whether eight pixels may be worked out at once (AVX2) on the picture.
inline bool EightAtOnce(const View& in) {
#ifdef __SSE2__
    return HasAvx2() && eightAtOnceOn.load(std::memory_order_relaxed) && EightFit(in);
#else
    (void)in;
    return false;
#endif
}

struct Rows {
    explicit Rows(QImage& image) : bits(image.bits()), stride(image.bytesPerLine()) {}
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride); }
    uchar* bits;
    qsizetype stride;
};

// Row conversions between a picture's own form and the engine's, the same bytes as
// PremultipliedWithMask and PlaceUnpremultiplied: n straight colours with their mask levels into
// premultiplied pixels; n premultiplied pixels into colours (d may be s) and, with levels, opaque
// colours (white where clear) and levels 255 - alpha; without levels the answer tells whether any
// alpha is below 255.
void PremultiplyRow(const uint32_t* colours, const uchar* levels, uint32_t* d, int n);
bool UnpremultiplyRow(const uint32_t* s, uint32_t* d, uchar* levels, int n);
#ifdef __SSE2__
// Four rows' straight colours and mask levels premultiplied (PremultiplyRow's bytes) into a line
// of 16 floats a pixel, the four rows' pixels side by side (a[16 x + 4 k + c]: row k's component c,
// blue first), eight pixels at a time with AVX2 (call it only where HasAvx2); answers the pixels
// done (n rounded down to eight).
__attribute__((target("avx2"))) int PremultipliedLanes16(const uint32_t* const colours[4], const uchar* const levels[4], int n, float* a);
#endif

// Pixels d[0 .. n - 1] whose alphas become levels (255 - alpha) in m[0 ..], the pixels opaque.
inline void SplitAlphaRow(uint32_t* d, uchar* m, int n) {
    for (int x = 0; x < n; ++x) {
        m[x] = uchar(255 - (d[x] >> 24));
        d[x] |= 0xff000000u;
    }
}

// A thread's line of `size` pixels, its contents left over from earlier use.
inline uint32_t* PixelLine(size_t size) {
    static thread_local std::vector<uint32_t> line;
    if (line.size() < size) line.resize(size);
    return line.data();
}

// Where a kernel that reads a picture held straight (its colours and mask, StraightPixels) writes
// its result as a picture's colours and mask: the result's rows are un-premultiplied as they are
// made, while they are in cache.
struct PlacedRows {
    // Pixels of the size from the pixel pool (without withLevels no levels: a kernel that keeps the
    // picture's alpha answers its mask); false when no memory can be had.
    bool Make(int width, int height, bool withLevels = true) {
        colours = NewPixels(width, height);
        colourBits = colours.bits(), colourStride = colours.bytesPerLine();
        if (!withLevels) return true;
        levels = NewLevels(width, height);
        if (levels.isNull()) return false;
        levelBits = levels.bits(), levelStride = levels.bytesPerLine();
        return true;
    }
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(colourBits + qsizetype(y) * colourStride); }
    // Row y's premultiplied pixels x .. x + n - 1, already in place, become colours and levels
    // (without levels, a thread's line of levels of its own takes them: the kernel may hold rows
    // in its PixelLine).
    void Finish(int y, int x, int n) const {
        uchar* m = levelBits ? levelBits + qsizetype(y) * levelStride + x : DroppedLevels(size_t(n));
        UnpremultiplyRow(Row(y) + x, Row(y) + x, m, n);
    }
    static uchar* DroppedLevels(size_t size) {
        static thread_local std::vector<uchar> line;
        if (line.size() < size) line.resize(size);
        return line.data();
    }
    // The colours and mask; a null mask where the result is opaque.
    StraightPixels Take();
    // For a kernel that keeps each pixel's alpha, made without levels: the colours and the
    // picture's own mask, shared (none where the picture is opaque).
    StraightPixels TakeKeeping(const QImage& mask, bool opaque);
    QImage colours;
    QImage levels;
    uchar* colourBits = nullptr;
    qsizetype colourStride = 0;
    uchar* levelBits = nullptr;
    qsizetype levelStride = 0;
};

// The rows of a picture held straight, premultiplied a row at a time.
struct StraightRows {
    explicit StraightRows(const StraightPixels& s)
        : colours(s.colours), levels(s.mask.constBits()), levelStride(s.mask.bytesPerLine()), w(s.colours.width()) {}
    // Whether the picture can be read so: ARGB32 colours and a Grayscale8 mask of their size.
    static bool Fit(const StraightPixels& s) {
        return !s.colours.isNull() && (s.colours.format() == QImage::Format_ARGB32 || s.colours.format() == QImage::Format_RGB32) &&
               s.mask.format() == QImage::Format_Grayscale8 && s.mask.size() == s.colours.size();
    }
    void Row(int y, uint32_t* d) const { Row(y, 0, w, d); }
    // Pixels x .. x + n - 1 of row y.
    void Row(int y, int x, int n, uint32_t* d) const { PremultiplyRow(colours.Row(y) + x, levels + qsizetype(y) * levelStride + x, d, n); }
    View colours;
    const uchar* levels;
    qsizetype levelStride;
    int w;
};

// A new picture of src's size whose pixels are fn(src's pixel), in row bands.
template <class Fn>
QImage MapPixels(const QImage& src, Fn fn) {
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    ForRows(src.height(), src.width(), [&](int first, int end) {
        const int srcWidth = src.width();  // once: an out-of-line call in the loop's test
        for (int y = first; y < end; ++y) {
            const uint32_t* s = in.Row(y);
            uint32_t* d = o.Row(y);
            for (int x = 0; x < srcWidth; ++x) d[x] = fn(s[x]);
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
        const int firstWidth = first.width();  // once: an out-of-line call in the loop's test
        for (int y = begin; y < end; ++y) {
            const uint32_t* ar = a.Row(y);
            const uint32_t* br = b.Row(y);
            uint32_t* d = o.Row(y);
            for (int x = 0; x < firstWidth; ++x) d[x] = fn(ar[x], br[x]);
        }
    });
    return out;
}

}  // namespace ZuCoreImage::Kernels
