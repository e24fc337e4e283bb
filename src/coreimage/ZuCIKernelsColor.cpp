// Colour kernels: they are defined on straight (not premultiplied) colours from 0 to 1 and keep
// alpha.
#include <array>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "coreimage/ZuCIKernelSupport.h"
#include "coreimage/ZuCIKernels.h"

namespace ZuCoreImage::Kernels {

namespace {

// An affine map of straight colours (0 to 1), clamped to 0..1: rows of m give red, green, blue from
// (red, green, blue). On premultiplied components it is m * c + offset * alpha clamped to 0..alpha,
// so no pixel is divided by its alpha; one pass without branches, which the compiler vectorises.
struct Affine {
    // Stored row by row: m[i * 3 + j] is how much of input channel j goes into output channel i,
    // both counted red, green, blue.
    float m[9];
    float offset[3];
};

// With a straight mask (see ZuCIKernels.h) the colours are taken as opaque, and a pixel whose level
// is 255 becomes white.
QImage MapAffine(const QImage& src, const Affine& f, const QImage* straightMask) {
    if (src.isNull()) return QImage();
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    const int w = src.width();
    const uchar* levels = straightMask ? straightMask->constBits() : nullptr;
    const qsizetype levelStride = straightMask ? straightMask->bytesPerLine() : 0;
    // Straight colours are opaque pixels to the map: their alpha bytes read as 255.
    const uint32_t forced = straightMask ? 0xff000000u : 0u;
    const float o0 = f.offset[0] * 255.0f, o1 = f.offset[1] * 255.0f, o2 = f.offset[2] * 255.0f;
    const float* m = f.m;
    ForRows(src.height(), w, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* s = in.Row(y);
            uint32_t* d = o.Row(y);
            const uchar* level = levels ? levels + qsizetype(y) * levelStride : nullptr;
            int x = 0;
#ifdef __SSE2__
            // Four pixels at a time, each lane with the operations of the loop below in its order
            // (the same bytes); branch-free clamps, where a photo's pixels made the loop's branches
            // guess wrong.
            const __m128 m0 = _mm_set1_ps(m[0]), m1 = _mm_set1_ps(m[1]), m2 = _mm_set1_ps(m[2]);
            const __m128 m3 = _mm_set1_ps(m[3]), m4 = _mm_set1_ps(m[4]), m5 = _mm_set1_ps(m[5]);
            const __m128 m6 = _mm_set1_ps(m[6]), m7 = _mm_set1_ps(m[7]), m8 = _mm_set1_ps(m[8]);
            const __m128 v0 = _mm_set1_ps(o0), v1 = _mm_set1_ps(o1), v2 = _mm_set1_ps(o2);
            const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f), full = _mm_set1_ps(255.0f);
            const __m128i low = _mm_set1_epi32(0xff), alphaBits = _mm_set1_epi32(int(0xff000000u));
            const __m128i force = _mm_set1_epi32(int(forced)), zeroBytes = _mm_setzero_si128(), clear = _mm_set1_epi32(0xff);
            for (; x + 4 <= w; x += 4) {
                const __m128i p = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), force);
                const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(p, low));
                const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8), low));
                const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 16), low));
                const __m128 a = _mm_cvtepi32_ps(_mm_srli_epi32(p, 24));
                const __m128 k = _mm_div_ps(a, full);
                auto channel = [&](__m128 cr, __m128 cg, __m128 cb, __m128 off) {
                    const __m128 v = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(cr, r), _mm_mul_ps(cg, g)), _mm_mul_ps(cb, b)), _mm_mul_ps(off, k));
                    return _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_max_ps(v, zero), a), half));
                };
                const __m128i R = channel(m0, m1, m2, v0), G = channel(m3, m4, m5, v1), B = channel(m6, m7, m8, v2);
                __m128i q = _mm_or_si128(_mm_or_si128(_mm_and_si128(p, alphaBits), _mm_slli_epi32(R, 16)), _mm_or_si128(_mm_slli_epi32(G, 8), B));
                if (level) {
                    // White where the level is 255: all ones in those lanes.
                    int four;
                    std::memcpy(&four, level + x, 4);
                    const __m128i l = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zeroBytes), zeroBytes);
                    q = _mm_or_si128(q, _mm_cmpeq_epi32(l, clear));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), q);
            }
#endif
            for (; x < w; ++x) {
                const uint32_t p = s[x] | forced;
                const float b = float(p & 0xff), g = float((p >> 8) & 0xff), r = float((p >> 16) & 0xff);
                const float a = float(p >> 24);
                const float R = std::min(std::max(m[0] * r + m[1] * g + m[2] * b + o0 * (a / 255.0f), 0.0f), a);
                const float G = std::min(std::max(m[3] * r + m[4] * g + m[5] * b + o1 * (a / 255.0f), 0.0f), a);
                const float B = std::min(std::max(m[6] * r + m[7] * g + m[8] * b + o2 * (a / 255.0f), 0.0f), a);
                d[x] = (p & 0xff000000u) | (uint32_t(int(R + 0.5f)) << 16) | (uint32_t(int(G + 0.5f)) << 8) | uint32_t(int(B + 0.5f));
                if (level && level[x] == 255) d[x] = 0xffffffffu;
            }
        }
    });
    if (straightMask) out.reinterpretAsFormat(QImage::Format_ARGB32);  // opaque: the same bytes
    return out;
}

// A channel-by-channel change as a table of the 256 straight levels.
QImage MapTable(const QImage& src, const std::array<uint8_t, 256>& table, const QImage* straightMask) {
    if (src.isNull()) return QImage();
    if (straightMask) {
        // Straight colours: the table itself, no division by alpha.
        QImage out = NewLike(src);
        const View in(src);
        const Rows o(out);
        const uchar* levels = straightMask->constBits();
        const qsizetype levelStride = straightMask->bytesPerLine();
        const int w = src.width();
        ForRows(src.height(), w, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const uint32_t* s = in.Row(y);
                const uchar* level = levels + qsizetype(y) * levelStride;
                uint32_t* d = o.Row(y);
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = s[x];
                    const uint32_t q = 0xff000000u | (uint32_t(table[(p >> 16) & 0xff]) << 16) |
                                       (uint32_t(table[(p >> 8) & 0xff]) << 8) | table[p & 0xff];
                    d[x] = level[x] == 255 ? 0xffffffffu : q;
                }
            }
        });
        out.reinterpretAsFormat(QImage::Format_ARGB32);  // opaque: the same bytes
        return out;
    }
    return MapPixels(src, [&table](uint32_t p) -> uint32_t {
        const uint32_t a = p >> 24;
        if (a == 255)
            return 0xff000000u | (uint32_t(table[(p >> 16) & 0xff]) << 16) | (uint32_t(table[(p >> 8) & 0xff]) << 8) |
                   table[p & 0xff];
        if (a == 0) return 0;
        auto level = [&](uint32_t c) {
            const int straight = std::min(255, int((c * 255 + a / 2) / a));
            return uint32_t((table[size_t(straight)] * a + 127) / 255);
        };
        return (a << 24) | (level((p >> 16) & 0xff) << 16) | (level((p >> 8) & 0xff) << 8) | level(p & 0xff);
    });
}

// fn maps a straight level from 0 to 1 to a new one. It runs 256 times per picture rather than per
// pixel, so it may use costly functions such as pow.
template <class F>
std::array<uint8_t, 256> Table(F fn) {
    std::array<uint8_t, 256> t{};
    // The clamp lets fn overshoot, as a raised exposure does, without wrapping round in the byte.
    for (int i = 0; i < 256; ++i) t[size_t(i)] = ToByte(float(std::clamp(fn(i / 255.0), 0.0, 1.0) * 255.0));
    return t;
}

}  // namespace

QImage Premultiplied(const QImage& src) {
    if (src.isNull() || src.format() == QImage::Format_ARGB32_Premultiplied) return src;
    if (src.format() == QImage::Format_ARGB32 && AllOpaque(src)) {
        // Opaque pixels read the same in either format: a read-only view of the same bytes, which
        // keeps the source's pixels alive (a writer of the source detaches from them).
        auto* keep = new QImage(src);
        return QImage(keep->constBits(), keep->width(), keep->height(), keep->bytesPerLine(), QImage::Format_ARGB32_Premultiplied,
                      [](void* k) { delete static_cast<QImage*>(k); }, keep);
    }
    if (src.format() != QImage::Format_ARGB32 && src.format() != QImage::Format_RGB32)
        return src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    const bool opaque = src.format() == QImage::Format_RGB32;
    ForRows(src.height(), src.width(), [&](int first, int end) {
        const int srcWidth = src.width();  // once: an out-of-line call in the loop's test
        for (int y = first; y < end; ++y) {
            const uint32_t* s = in.Row(y);
            uint32_t* d = o.Row(y);
            for (int x = 0; x < srcWidth; ++x) {
                const uint32_t p = opaque ? (s[x] | 0xff000000u) : s[x];
                const uint32_t a = p >> 24;
                if (a == 255) {
                    d[x] = p;
                } else {
                    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                    d[x] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
                }
            }
        }
    });
    return out;
}

#ifdef __SSE2__
namespace {

// (c × a + 127) / 255 for sixteen pairs of words, as PremultiplyRow works it out: with
// t = c × a + 128, ((t + (t >> 8)) >> 8), which is (t × 257) >> 16 for every t below 2^16, the high
// half of a 16-bit multiply.
__attribute__((target("avx2"))) inline __m256i TimesAlpha16(__m256i c, __m256i k) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(c, k), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// PremultiplyRow's operations on eight pixels with AVX2 as words: the pixels 0, 1 (and 4, 5 in the
// upper half) in `low`, 2, 3 (6, 7) in `high`, as their bytes unpack. Each pixel's alpha byte is
// taken as 255 first: times the alpha, (255 × a + 127) / 255, it becomes the alpha. The opacities
// come as the words their colours' bytes unpack beside.
struct Words8 {
    __m256i low, high;
};

__attribute__((target("avx2"))) inline Words8 PremultipliedWords8(const uint32_t* s, const uchar* m) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i lowWords = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 4, -1, 4, -1, 4, -1, 4, -1, 5, -1, 5,
                                              -1, 5, -1, 5, -1);
    const __m256i highWords = _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1, 6, -1, 6, -1, 6, -1, 6, -1, 7, -1, 7,
                                               -1, 7, -1, 7, -1);
    const __m256i p = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), _mm256_set1_epi32(int(0xff000000u)));
    const __m256i levels = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
    return {TimesAlpha16(_mm256_unpacklo_epi8(p, zero), _mm256_sub_epi16(full, _mm256_shuffle_epi8(levels, lowWords))),
            TimesAlpha16(_mm256_unpackhi_epi8(p, zero), _mm256_sub_epi16(full, _mm256_shuffle_epi8(levels, highWords)))};
}

// PremultiplyRow's eight pixels at a time with AVX2.
__attribute__((target("avx2"))) int PremultiplyRow8(const uint32_t* s, const uchar* m, uint32_t* d, int w) {
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const Words8 words = PremultipliedWords8(s + x, m + x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(words.low, words.high));
    }
    return x;
}

// UnpremultiplyRow's eight pixels at a time with AVX2 (the same operations per lane; 255 / alpha
// divided out, as the table holds it); answers how many it did and whether any alpha was below 255.
// Eight opaque pixels are copied as they are; eight whose alphas are those last divided out keep
// their reciprocals (KeepReciprocals8); with levels, PlacedPixelsAlong8 does both.
__attribute__((target("avx2"))) int UnpremultiplyRow8(const uint32_t* s, uint32_t* d, uchar* m, int n, bool& seen) {
    __m256i lastAlphas = _mm256_set1_epi32(-1);
    __m256 k = _mm256_setzero_ps();
    int x = 0;
    if (m) {
        for (; x + 8 <= n; x += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                                PlacedPixelsAlong8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), m + x, lastAlphas, k));
        return x;
    }
    __m256i opaqueSeen = _mm256_set1_epi32(-1);
    for (; x + 8 <= n; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i a = _mm256_srli_epi32(p, 24);
        if (AllOpaque8(a)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), p);
            continue;
        }
        KeepReciprocals8(a, lastAlphas, k);
        opaqueSeen = _mm256_and_si256(opaqueSeen, _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_or_si256(UnpremultipliedColours8(p, a, k), _mm256_slli_epi32(a, 24)));
    }
    if (_mm256_movemask_epi8(opaqueSeen) != -1) seen = true;
    return x;
}

}  // namespace

__attribute__((target("avx2"))) int PremultipliedLanes16(const uint32_t* const colours[4], const uchar* const levels[4], int n, float* a) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        for (int pair = 0; pair < 2; ++pair) {
            const Words8 first = PremultipliedWords8(colours[2 * pair] + x, levels[2 * pair] + x);
            const Words8 second = PremultipliedWords8(colours[2 * pair + 1] + x, levels[2 * pair + 1] + x);
            // Pixel j of both rows side by side: j = 0 and 4, 1 and 5, 2 and 6, 3 and 7.
            const __m256i both[4] = {_mm256_unpacklo_epi64(first.low, second.low), _mm256_unpackhi_epi64(first.low, second.low),
                                     _mm256_unpacklo_epi64(first.high, second.high), _mm256_unpackhi_epi64(first.high, second.high)};
            float* column = a + size_t(x) * 16 + 8 * pair;
            for (int j = 0; j < 4; ++j) {
                _mm256_storeu_ps(column + size_t(j) * 16, _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(both[j]))));
                _mm256_storeu_ps(column + size_t(j + 4) * 16, _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(both[j], 1))));
            }
        }
    }
    return x;
}
#endif

void PremultiplyRow(const uint32_t* s, const uchar* m, uint32_t* d, int w) {
    int x = 0;
#ifdef __SSE2__
    if (w >= 8 && HasAvx2() && eightAtOnceOn.load(std::memory_order_relaxed)) x = PremultiplyRow8(s, m, d, w);
    // Four pixels at a time: (c × a + 127) / 255 as ((t + (t >> 8)) >> 8) with t = c × a + 128,
    // the same integer for every c and a up to 255.
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1), bias = _mm_set1_epi16(128);
    const __m128i alphaBits = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= w; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        int four;
        std::memcpy(&four, m + x, 4);
        __m128i levels4 = _mm_cvtsi32_si128(four);
        levels4 = _mm_unpacklo_epi8(levels4, levels4);
        levels4 = _mm_unpacklo_epi16(levels4, levels4);  // each pixel's level in its four bytes
        const __m128i a = _mm_sub_epi8(ones, levels4);
        const auto mul = [&](__m128i c, __m128i k) {
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, k), bias);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        const __m128i low = mul(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(a, zero));
        const __m128i high = mul(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(a, zero));
        const __m128i q = _mm_packus_epi16(low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(_mm_andnot_si128(alphaBits, q), _mm_and_si128(alphaBits, a)));
    }
#endif
    for (; x < w; ++x) {
        // The mask is the picture's alpha; the colour's own alpha byte is not looked at.
        const uint32_t a = 255u - m[x];
        const uint32_t p = s[x];
        if (a == 255) {
            d[x] = p | 0xff000000u;
        } else {
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            d[x] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
        }
    }
}

QImage PremultipliedWithMask(const QImage& colours, const QImage& mask) {
    if (colours.isNull() || mask.isNull() || mask.size() != colours.size() || mask.format() != QImage::Format_Grayscale8)
        return Premultiplied(colours);
    const QImage straight = colours.format() == QImage::Format_ARGB32 || colours.format() == QImage::Format_RGB32
                                ? colours
                                : colours.convertToFormat(QImage::Format_ARGB32);
    QImage out = NewLike(straight);
    const View in(straight);
    const Rows o(out);
    const uchar* levels = mask.constBits();
    const qsizetype levelStride = mask.bytesPerLine();
    const int w = straight.width();
    ForRows(straight.height(), w, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* s = in.Row(y);
            const uchar* m = levels + qsizetype(y) * levelStride;
            uint32_t* d = o.Row(y);
            PremultiplyRow(s, m, d, w);
        }
    });
    return out;
}

namespace {

// 255 / alpha for every alpha but 0 (whose entry is 0).
const std::array<float, 256>& Reciprocals() {
    static const std::array<float, 256> reciprocal = [] {
        std::array<float, 256> r{};
        for (int a = 1; a < 256; ++a) r[size_t(a)] = 255.0f / float(a);
        return r;
    }();
    return reciprocal;
}

}  // namespace

bool UnpremultiplyRow(const uint32_t* s, uint32_t* d, uchar* m, int n) {
    const std::array<float, 256>& reciprocal = Reciprocals();
    bool seen = false;
    int x = 0;
#ifdef __SSE2__
    if (n >= 8 && HasAvx2() && eightAtOnceOn.load(std::memory_order_relaxed)) x = UnpremultiplyRow8(s, d, m, n, seen);
    // Four pixels at a time, each lane with the loop's own operations (the same bytes): a
    // clear pixel's table entry is 0 and it is made white afterwards.
    const __m128i low = _mm_set1_epi32(0xff), full = _mm_set1_epi32(255), zero = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi32(0x00ffffff), alphaBits = _mm_set1_epi32(int(0xff000000u));
    const __m128 half = _mm_set1_ps(0.5f);
    __m128i opaqueSeen = _mm_set1_epi32(-1);
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i a = _mm_srli_epi32(p, 24);
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), a);
        const __m128 k = _mm_setr_ps(reciprocal[lanes[0]], reciprocal[lanes[1]], reciprocal[lanes[2]], reciprocal[lanes[3]]);
        const __m128 fa = _mm_cvtepi32_ps(a);
        const auto un = [&](int shift) {
            const __m128 c = _mm_min_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, shift), low)), fa);
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, k), half));
        };
        __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(un(16), 16), _mm_slli_epi32(un(8), 8)), un(0));
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        out = _mm_or_si128(_mm_andnot_si128(clear, out), _mm_and_si128(clear, white));
        if (m) {
            const __m128i level = _mm_sub_epi32(full, a);
            const __m128i words = _mm_packs_epi32(level, level);
            const int four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
            std::memcpy(m + x, &four, 4);
            out = _mm_or_si128(out, alphaBits);
        } else {
            out = _mm_or_si128(out, _mm_slli_epi32(a, 24));
            opaqueSeen = _mm_and_si128(opaqueSeen, _mm_cmpeq_epi32(a, full));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
    }
    if (_mm_movemask_epi8(opaqueSeen) != 0xffff) seen = true;
#endif
    for (; x < n; ++x) {
        const uint32_t p = s[x];
        const uint32_t a = p >> 24;
        uint32_t out;
        if (a == 255) {
            out = p;
        } else if (a == 0) {
            out = 0x00ffffffu;
        } else {
            // 255 / alpha from a table: no division per channel.
            const float k = reciprocal[a];
            auto un = [a, k](uint32_t c) { return uint32_t(float(std::min(c, a)) * k + 0.5f); };
            out = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
        }
        if (m) {
            m[x] = uchar(255 - a);
            out |= 0xff000000u;
        } else if (a != 255) {
            seen = true;
        }
        d[x] = out;
    }
    return seen;
}

bool PlaceUnpremultiplied(const QImage& src, QImage& colours, QImage* mask, int x0, int y0) {
    const int left = std::max(0, x0), top = std::max(0, y0);
    const int right = std::min(colours.width(), x0 + src.width()), bottom = std::min(colours.height(), y0 + src.height());
    if (left >= right || top >= bottom) return false;
    if (mask && (mask->size() != colours.size() || mask->format() != QImage::Format_Grayscale8)) mask = nullptr;
    const View in(src);
    const Rows o(colours);
    uchar* levels = mask ? mask->bits() : nullptr;
    const qsizetype levelStride = mask ? mask->bytesPerLine() : 0;
    std::atomic<bool> translucent{false};
    ForRows(bottom - top, right - left, [&](int first, int end) {
        bool seen = false;
        for (int y = top + first; y < top + end; ++y) {
            uchar* m = levels ? levels + qsizetype(y) * levelStride + left : nullptr;
            if (UnpremultiplyRow(in.Row(y - y0) + (left - x0), o.Row(y) + left, m, right - left)) seen = true;
        }
        if (seen) translucent.store(true, std::memory_order_relaxed);
    });
    return translucent.load();
}

StraightPixels PlacedPixels(QImage pixels) {
    if (pixels.isNull()) return {};
    // Opaque ARGB32 is what a picture holds: the same bytes either way.
    if (AllOpaque(pixels) && pixels.reinterpretAsFormat(QImage::Format_ARGB32)) return {std::move(pixels), QImage()};
    // Alpha: un-premultiplied in its own buffer, the mask from the pixel pool (every level is
    // written): no third buffer of the picture's size, no page faults of fresh memory.
    QImage levels = NewLevels(pixels.width(), pixels.height());
    if (levels.isNull()) return {};
    PlaceUnpremultiplied(pixels, pixels, &levels, 0, 0);
    if (!pixels.reinterpretAsFormat(QImage::Format_ARGB32)) return {};
    return {std::move(pixels), std::move(levels)};
}

StraightPixels PlacedRows::Take() {
    if (!colours.reinterpretAsFormat(QImage::Format_ARGB32)) return {};
    if (AllLevelsZero(levels, levels.rect())) levels = QImage();
    return {std::move(colours), std::move(levels)};
}

StraightPixels PlacedRows::TakeKeeping(const QImage& mask, bool opaque) {
    if (!colours.reinterpretAsFormat(QImage::Format_ARGB32)) return {};
    return {std::move(colours), opaque ? QImage() : mask};
}

void PlaceStraight(const StraightPixels& src, QImage& colours, QImage* mask, int x0, int y0) {
    const int left = std::max(0, x0), top = std::max(0, y0);
    const int right = std::min(colours.width(), x0 + src.colours.width()), bottom = std::min(colours.height(), y0 + src.colours.height());
    if (left >= right || top >= bottom) return;
    if (mask && (mask->size() != colours.size() || mask->format() != QImage::Format_Grayscale8)) mask = nullptr;
    const View in(src.colours);
    const Rows o(colours);
    const uchar* from = src.mask.constBits();
    const qsizetype fromStride = src.mask.bytesPerLine();
    uchar* levels = mask ? mask->bits() : nullptr;
    const qsizetype levelStride = mask ? mask->bytesPerLine() : 0;
    const int count = right - left;
    ForRows(bottom - top, count, [&](int first, int end) {
        for (int y = top + first; y < top + end; ++y) {
            const uint32_t* s = in.Row(y - y0) + (left - x0);
            uint32_t* d = o.Row(y) + left;
            const uchar* l = from + qsizetype(y - y0) * fromStride + (left - x0);
            // White where clear, as an un-premultiplied clear pixel.
            for (int x = 0; x < count; ++x) d[x] = l[x] == 255 ? 0xffffffffu : s[x] | 0xff000000u;
            if (levels) std::memcpy(levels + qsizetype(y) * levelStride + left, l, size_t(count));
        }
    });
}

void SplitAlpha(QImage& colours, QImage& mask, const QRect& part) {
    const QRect r = part.intersected(colours.rect());
    if (r.isEmpty() || mask.size() != colours.size() || mask.format() != QImage::Format_Grayscale8) return;
    const Rows o(colours);
    uchar* levels = mask.bits();
    const qsizetype levelStride = mask.bytesPerLine();
    ForRows(r.height(), r.width(), [&](int first, int end) {
        for (int y = r.top() + first; y < r.top() + end; ++y) {
            SplitAlphaRow(o.Row(y) + r.left(), levels + qsizetype(y) * levelStride + r.left(), r.width());
        }
    });
}

bool AllLevelsZero(const QImage& mask, const QRect& part) {
    const QRect r = part.intersected(mask.rect());
    if (r.isEmpty() || mask.format() != QImage::Format_Grayscale8) return true;
    std::atomic<bool> zero{true};
    const uchar* bits = mask.constBits();
    const qsizetype stride = mask.bytesPerLine();
    ForRows(r.height(), r.width() / 4, [&](int first, int end) {
        for (int y = r.top() + first; y < r.top() + end && zero.load(std::memory_order_relaxed); ++y) {
            const uchar* row = bits + qsizetype(y) * stride;
            uchar any = 0;
            for (int x = r.left(); x <= r.right(); ++x) any |= row[x];
            if (any) zero.store(false, std::memory_order_relaxed);
        }
    });
    return zero.load();
}

QImage NewLevels(int width, int height) {
    if (width < 1 || height < 1) return QImage();
    // A 32-bit pooled buffer a quarter as wide holds the rows at Grayscale8's own stride.
    auto* keep = new QImage(PixelPool::Take(QSize((width + 3) / 4, height), QImage::Format_ARGB32));
    if (keep->isNull()) {
        delete keep;
        return QImage();
    }
    return QImage(keep->bits(), width, height, keep->bytesPerLine(), QImage::Format_Grayscale8,
                  [](void* k) { delete static_cast<QImage*>(k); }, keep);
}

// Blends premultiplied src onto dst in place, clipped to dst, and keeps dst's own format.
void DrawOver(const QImage& src, QImage& dst, int x0, int y0) {
    const int left = std::max(0, x0), top = std::max(0, y0);
    const int right = std::min(dst.width(), x0 + src.width()), bottom = std::min(dst.height(), y0 + src.height());
    if (left >= right || top >= bottom) return;
    const View in(src);
    const Rows o(dst);
    // A target in another format is treated as straight colours with alpha in the top byte.
    const bool premultipliedTarget = dst.format() == QImage::Format_ARGB32_Premultiplied;
    ForRows(bottom - top, right - left, [&](int first, int end) {
        for (int y = top + first; y < top + end; ++y) {
            const uint32_t* s = in.Row(y - y0);
            uint32_t* d = o.Row(y);
            for (int x = left; x < right; ++x) {
                const uint32_t p = s[x - x0];
                const uint32_t a = p >> 24;
                if (a == 255) {
                    d[x] = p;  // opaque: the same in either format
                    continue;
                }
                // Leaves the target's bytes exactly as they are, with no rounding through floats.
                if (a == 0) continue;
                // Premultiplied source over the target, the target premultiplied for the sum.
                const Px sp = Unpack(p);
                Px dp = Unpack(d[x]);
                if (!premultipliedTarget) {
                    const float k = dp.a / 255.0f;
                    dp.r *= k, dp.g *= k, dp.b *= k;
                }
                // The share of the target that shows through: source alpha 128 over an opaque
                // target keeps 127 / 255, and the alphas add up to 128 + 127 = 255.
                const float keep = 1.0f - sp.a / 255.0f;
                const float ra = sp.a + dp.a * keep;
                float r = sp.r + dp.r * keep, g = sp.g + dp.g * keep, b = sp.b + dp.b * keep;
                if (!premultipliedTarget && ra > 0) {
                    const float un = 255.0f / ra;
                    r *= un, g *= un, b *= un;
                    d[x] = (uint32_t(ToByte(ra)) << 24) | (uint32_t(ToByte(r)) << 16) | (uint32_t(ToByte(g)) << 8) | ToByte(b);
                } else {
                    d[x] = Pack(r, g, b, ra);
                }
            }
        }
    });
}

QImage ColorControls(const QImage& src, double saturation, double brightness, double contrast, const QImage* straightMask) {
    // Saturation about the luma, brightness added, contrast about mid-grey: together one affine map.
    const float s = float(saturation), br = float(brightness), c = float(contrast);
    const float w[3] = {0.2125f, 0.7154f, 0.0721f};
    Affine m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.m[i * 3 + j] = c * (1.0f - s) * w[j] + (i == j ? c * s : 0.0f);
        m.offset[i] = c * (br - 0.5f) + 0.5f;
    }
    return MapAffine(src, m, straightMask);
}

QImage ExposureAdjust(const QImage& src, double ev, const QImage* straightMask) {
    const double f = std::exp2(ev);
    return MapTable(src, Table([f](double v) { return v * f; }), straightMask);
}

QImage GammaAdjust(const QImage& src, double power, const QImage* straightMask) {
    return MapTable(src, Table([power](double v) { return std::pow(v, power); }), straightMask);
}

QImage ColorPosterize(const QImage& src, double levels, const QImage* straightMask) {
    const double n = levels - 1.0;
    return MapTable(src, Table([n](double v) { return std::round(v * n) / n; }), straightMask);
}

QImage HueAdjust(const QImage& src, double angle, const QImage* straightMask) {
    // The rotation of colours about the grey axis in luminance-weighted space.
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    return MapAffine(src, {{
                              0.213f + c * 0.787f - s * 0.213f, 0.715f - c * 0.715f - s * 0.715f, 0.072f - c * 0.072f + s * 0.928f,
                              0.213f - c * 0.213f + s * 0.143f, 0.715f + c * 0.285f + s * 0.140f, 0.072f - c * 0.072f - s * 0.283f,
                              0.213f - c * 0.213f - s * 0.787f, 0.715f - c * 0.715f + s * 0.715f, 0.072f + c * 0.928f + s * 0.072f,
                          },
                          {0, 0, 0}},
                     straightMask);
}

QImage SepiaTone(const QImage& src, double intensity, const QImage* straightMask) {
    // The sepia matrix mixed with the unchanged colours by the intensity.
    const float k = float(intensity);
    const float sepia[9] = {0.393f, 0.769f, 0.189f, 0.349f, 0.686f, 0.168f, 0.272f, 0.534f, 0.131f};
    Affine m{};
    for (int i = 0; i < 9; ++i) m.m[i] = k * sepia[i] + (i % 4 == 0 ? 1.0f - k : 0.0f);
    return MapAffine(src, m, straightMask);
}

}  // namespace ZuCoreImage::Kernels
