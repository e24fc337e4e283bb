#include "picedit/PicEditResample.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVRA_RESAMPLE_X86 1
#endif

#include "imaging/PixelPool.h"
#include "picedit/PicEditBands.h"
#include "picedit/PicEditDeep.h"
#include "picedit/PicEditVectorLanes.h"

namespace PicEditResample {

namespace {

constexpr int kResampleMiddleBits = 6;                            // fraction of the values between the passes
constexpr int kResampleFirstShift = kWeightBits - kResampleMiddleBits;   // after the first (horizontal) pass
constexpr int kResampleSecondShift = kWeightBits + kResampleMiddleBits;  // after the second (vertical) pass
constexpr uint32_t kResampleWhite = 0xFFFFFFFFu;
// The source pixels of a masked row premultiplied at a time, ahead of the columns that read them.
constexpr int32_t kResamplePiece = 256;

// Relaxed access is enough, because the flag guards no other data.
std::atomic<bool> g_resampleVectorPasses{true};

bool resampleVectorPasses() {
#ifdef TAVRA_RESAMPLE_X86
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2 && g_resampleVectorPasses.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// Clamps as _mm_packs_epi32 does in the AVX2 pass, so overshoot beyond 16 bits ends at the same
// value on both paths.
inline int16_t resampleSaturate16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }
inline uint8_t resampleSaturate8(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// ---- The portable passes (the vector passes compute the same sums) ----

// One source row (BGRA bytes) across: the inside destination columns [from, to), 4 values each
// (out holds the inside columns from ax.insideBegin on).
void resampleAcrossPortable(const uint8_t* src, const Axis& ax, int16_t* out, int32_t from, int32_t to) {
    const int32_t taps = ax.taps;
    for (int32_t x = from; x < to; ++x) {
        const uint8_t* p = src + size_t(ax.start[size_t(x)]) * 4;
        const int16_t* w = ax.weights.data() + size_t(x) * size_t(taps);
        int32_t acc[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < taps; ++k)
            for (int c = 0; c < 4; ++c) acc[c] += int32_t(p[k * 4 + c]) * w[k];
        int16_t* o = out + size_t(x - ax.insideBegin) * 4;
        for (int c = 0; c < 4; ++c) o[c] = resampleSaturate16((acc[c] + (1 << (kResampleFirstShift - 1))) >> kResampleFirstShift);
    }
}

// `count` values down through the rows of the ring into bytes.
void resampleDownPortable(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t count, uint8_t* out) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t acc = 0;
        for (int32_t k = 0; k < taps; ++k) acc += int32_t(rows[k][i]) * w[k];
        out[i] = resampleSaturate8((acc + (1 << (kResampleSecondShift - 1))) >> kResampleSecondShift);
    }
}

#ifdef TAVRA_RESAMPLE_X86
// Four taps of one destination pixel per step: two pixels' channels paired up in each lane, so
// one multiply-add sums a pair of taps for all four channels. The row holds BGRA bytes, or (Value
// int16_t) the 16-bit values of resamplePremultiplyWide, four a pixel, read without widening.
template <typename Value>
__attribute__((target("avx2"))) void resampleAcrossAvx2(const Value* src, const Axis& ax, int16_t* out, int32_t from,
                                                        int32_t to) {
    const int32_t taps = ax.taps;
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                            0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i weightPairs = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m128i round = _mm_set1_epi32(1 << (kResampleFirstShift - 1));
    for (int32_t x = from; x < to; ++x) {
        const Value* p = src + size_t(ax.start[size_t(x)]) * 4;
        const int16_t* w = ax.weights.data() + size_t(x) * size_t(taps);
        __m256i acc = _mm256_setzero_si256();
        for (int32_t k = 0; k < taps; k += 4) {
            __m256i px;
            if constexpr (sizeof(Value) == 1)
                px = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * 4)));
            else
                px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k * 4));
            px = _mm256_shuffle_epi8(px, pairUp);
            const __m128i w4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + k));
            const __m256i wv = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(w4), weightPairs);
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(px, wv));
        }
        __m128i s = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        s = _mm_srai_epi32(_mm_add_epi32(s, round), kResampleFirstShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(x - ax.insideBegin) * 4), _mm_packs_epi32(s, s));
    }
}

#endif

#ifdef TAVRA_RESAMPLE_X86
// For each opacity a from 1 to 254, the 16-bit factors that give every unpremultiplied level
// (c * 255 + a / 2) / a of a premultiplied c from 0 to a as ((((c << 8) | bias) * multiplier) >> 16)
// >> shift; found once by narrowing the bias's range over every c, for the multipliers around
// 255 * 2^(8 + shift) / a with the largest shift that keeps them 16 bits wide. `exact` is false
// where none was found (the single-precision quotients are taken there).
struct ResampleOneOpacity {
    uint16_t multiplier = 0;
    uint16_t bias = 0;
    int32_t shift = 0;
    bool exact = false;
};

const ResampleOneOpacity* resampleOneOpacityTable() {
    static const std::vector<ResampleOneOpacity> table = [] {
        std::vector<ResampleOneOpacity> t(256);
        const auto ceilDiv = [](int64_t n, int64_t d) { return (n + d - 1) / d; };
        for (int64_t a = 1; a < 255; ++a) {
            ResampleOneOpacity& entry = t[size_t(a)];
            for (int32_t shift = 8; shift >= 0 && !entry.exact; --shift) {
                const int64_t near = (int64_t(65280) << shift) / a;
                if (near > 65535) continue;
                const int64_t divisor = int64_t(65536) << shift;
                for (int64_t m = std::max<int64_t>(1, near - 4); m <= std::min<int64_t>(65535, near + 6) && !entry.exact; ++m) {
                    int64_t lo = 0, hi = 255;
                    for (int64_t c = 0; c <= a && lo <= hi; ++c) {
                        const int64_t q = (255 * c + a / 2) / a;
                        lo = std::max(lo, ceilDiv(q * divisor, m) - 256 * c);
                        hi = std::min(hi, ceilDiv((q + 1) * divisor, m) - 1 - 256 * c);
                    }
                    if (lo <= hi) entry = {uint16_t(m), uint16_t(lo), shift, true};
                }
            }
        }
        return t;
    }();
    return table.data();
}

// The unpremultiplied levels of one channel c of eight pixels (32-bit lanes) at their opacities a:
// (min(c, a) * 255 + a / 2) / a, taken as the truncated c * (255 / a) + 1/2 + 1/1024 in single
// precision (255 / a within 5e-7 of itself relatively, see newOpacities below). That is exact:
// c * 255 / a + 1/2 is a multiple of 1/(2a) whose whole part is the quotient (for an odd a it is
// never a whole number itself) and lies at least 1/(2a) >= 1/510 below the next whole number, so
// adding 1/1024 and an error below 2e-4 (the sum is below 257) keeps its whole part.
// A c above a (the filter's overshoot) is left as it is: its quotient, at least 256 less the error
// of a larger sum (below 0.04), is taken as 255 by the packing to bytes, as min(c, a) would give.
__attribute__((target("avx2,fma"))) inline __m256i resampleUnpremultipliedChannel(__m256i c, __m256 scale) {
    return _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(c), scale, _mm256_set1_ps(0.5f + 1.0f / 1024.0f)));
}

// Premultiplied BGRA of eight pixels at a time back to the picture's form (resampleUnpremultiplyRow
// below). Eight pixels with the opacities of the eight before take the same levels and factors
// again; eight that are all opaque keep their colours, eight that are all transparent become white.
class ResampleUnpremultiplier {
public:
    enum Kind { kMixed, kOneOpacity, kOpaque, kTransparent };

    __attribute__((target("avx2,fma"))) void Start() {
        m_last = _mm256_set1_epi32(-1);  // no opacities yet
        m_scale = _mm256_setzero_ps();
        m_white = _mm256_setzero_si256();
        m_opacity16 = m_multiplier16 = m_bias16 = m_white;
        m_shift = _mm_setzero_si128();
    }

    // The eight pixels p unpremultiplied; their mask levels written to `mask`. LastKind() tells
    // what they were.
    __attribute__((target("avx2,fma"), always_inline)) __m256i Eight(__m256i p, uchar* mask) {
        const __m256i a = _mm256_srli_epi32(p, 24);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, m_last)) != -1) newOpacities(p, a);
        std::memcpy(mask, &m_levels, 8);
        if (m_kind == kOneOpacity) return oneOpacity(p);
        if (m_kind == kOpaque) return p;  // the colours are their own
        if (m_kind == kTransparent) return _mm256_set1_epi32(-1);
        // Green and red each to the low byte of its pixel's lane.
        const __m256i greens = _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1,  //
                                                1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
        const __m256i reds = _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1,  //
                                              2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
        // After packing blue, green, red and 255 of four pixels in turn: one pixel after another.
        const __m256i interleave = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                                    0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        const __m256i byte = _mm256_set1_epi32(0xFF);
        const __m256i b = resampleUnpremultipliedChannel(_mm256_and_si256(p, byte), m_scale);
        const __m256i g = resampleUnpremultipliedChannel(_mm256_shuffle_epi8(p, greens), m_scale);
        const __m256i r = resampleUnpremultipliedChannel(_mm256_shuffle_epi8(p, reds), m_scale);
        // The quotients (at most 65025) saturate to 32767, then to 255; those of opacity 0 (the
        // lanes made white) whatever they are.
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, byte));
        return _mm256_or_si256(_mm256_shuffle_epi8(packed, interleave), m_white);  // all ones: white
    }

    Kind LastKind() const { return m_kind; }

private:
    __attribute__((target("avx2,fma"))) void newOpacities(__m256i p, __m256i a) {
        // The alpha bytes of each 128-bit half to its first four bytes, then the halves' together.
        const __m256i alphas = _mm256_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                                3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m256i halves = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
        m_last = a;
        const __m256i gathered = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(p, alphas), halves);
        const int64_t opacities = _mm_cvtsi128_si64(_mm256_castsi256_si128(gathered));
        m_levels = ~opacities;
        m_kind = opacities == -1 ? kOpaque : opacities == 0 ? kTransparent : kMixed;
        if (m_kind != kMixed) return;
        const uint64_t first = uint64_t(opacities) & 0xFF;
        if (uint64_t(opacities) == first * 0x0101010101010101u) {
            const ResampleOneOpacity& one = resampleOneOpacityTable()[first];
            if (one.exact) {
                m_kind = kOneOpacity;
                m_opacity16 = _mm256_set1_epi16(int16_t(first));
                m_multiplier16 = _mm256_set1_epi16(int16_t(one.multiplier));
                m_bias16 = _mm256_set1_epi16(int16_t(one.bias));
                m_shift = _mm_cvtsi32_si128(one.shift);
                return;
            }
        }
        // 255 / a from the processor's estimate e of 1 / a and one Newton step, 255e (2 - ae):
        // within 5e-7 of it relatively (the estimate's error, below 2^-11, squared, and the
        // roundings), which keeps the quotients exact. The lanes of opacity 0 are made white,
        // whatever this gives them.
        const __m256 opacity = _mm256_cvtepi32_ps(a);
        const __m256 estimate = _mm256_rcp_ps(opacity);
        const __m256 scaled = _mm256_mul_ps(estimate, _mm256_set1_ps(255.0f));
        m_scale = _mm256_fmadd_ps(scaled, _mm256_fnmadd_ps(opacity, estimate, _mm256_set1_ps(1.0f)), scaled);
        m_white = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    }

    // Eight pixels of one opacity: blue and red, green and alpha in 16-bit halves of the pixels'
    // lanes, each level found with the opacity's 16-bit factors (the alpha, at a, gives 255).
    __attribute__((target("avx2,fma"))) __m256i oneOpacity(__m256i p) const {
        const __m256i blueRed = _mm256_min_epu16(_mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF)), m_opacity16);
        const __m256i greenAlpha = _mm256_min_epu16(_mm256_srli_epi16(p, 8), m_opacity16);
        const __m256i br = _mm256_srl_epi16(
            _mm256_mulhi_epu16(_mm256_or_si256(_mm256_slli_epi16(blueRed, 8), m_bias16), m_multiplier16), m_shift);
        const __m256i ga = _mm256_srl_epi16(
            _mm256_mulhi_epu16(_mm256_or_si256(_mm256_slli_epi16(greenAlpha, 8), m_bias16), m_multiplier16), m_shift);
        return _mm256_or_si256(br, _mm256_slli_epi16(ga, 8));
    }

    __m256i m_last, m_white;
    __m256 m_scale;
    __m256i m_opacity16, m_multiplier16, m_bias16;
    __m128i m_shift;
    int64_t m_levels = 0;
    Kind m_kind = kMixed;
};

// resampleUnpremultiplyRow below for eight pixels a step, in place; answers how far it went.
__attribute__((target("avx2,fma"))) int32_t resampleUnpremultiplyAvx2(uint8_t* bgra, uchar* mask, int32_t width) {
    ResampleUnpremultiplier unpremultiply;
    unpremultiply.Start();
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(bgra + size_t(x) * 4);
        const __m256i u = unpremultiply.Eight(_mm256_loadu_si256(at), mask + x);
        if (unpremultiply.LastKind() != ResampleUnpremultiplier::kOpaque) _mm256_storeu_si256(at, u);
    }
    return x;
}
#endif

#ifdef TAVRA_RESAMPLE_X86
// 32 values (8 pixels) per step, two rows of the ring per multiply-add. With a mask (kMasked), the
// eight pixels of each step are also unpremultiplied as they are written, their levels going to
// `mask`; answers the pixels so finished (the rest are left premultiplied).
template <bool kMasked>
__attribute__((target("avx2,fma"))) int32_t resampleDownAvx2(const int16_t* const* rows, const int16_t* w, int32_t taps,
                                                            int32_t count, uint8_t* out, uchar* mask) {
    const __m256i round = _mm256_set1_epi32(1 << (kResampleSecondShift - 1));
    ResampleUnpremultiplier unpremultiply;
    if (kMasked) unpremultiply.Start();
    int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
        for (int32_t k = 0; k < taps; k += 2) {
            const __m256i wv = _mm256_set1_epi32(int32_t(uint16_t(w[k])) | (int32_t(w[k + 1]) << 16));
            const __m256i u0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i));
            const __m256i u1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i + 16));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i + 16));
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(u0, v0), wv));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(u0, v0), wv));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(u1, v1), wv));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(u1, v1), wv));
        }
        a0 = _mm256_srai_epi32(_mm256_add_epi32(a0, round), kResampleSecondShift);
        a1 = _mm256_srai_epi32(_mm256_add_epi32(a1, round), kResampleSecondShift);
        a2 = _mm256_srai_epi32(_mm256_add_epi32(a2, round), kResampleSecondShift);
        a3 = _mm256_srai_epi32(_mm256_add_epi32(a3, round), kResampleSecondShift);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a0, a1), _mm256_packs_epi32(a2, a3));
        __m256i pixels = _mm256_permute4x64_epi64(bytes, 0xD8);
        if (kMasked) pixels = unpremultiply.Eight(pixels, mask + i / 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
    }
    const int32_t finished = i / 4;
    for (; i < count; ++i) {
        int32_t acc = 0;
        for (int32_t k = 0; k < taps; ++k) acc += int32_t(rows[k][i]) * w[k];
        out[i] = resampleSaturate8((acc + (1 << (kResampleSecondShift - 1))) >> kResampleSecondShift);
    }
    return kMasked ? finished : 0;
}
#endif

#ifdef TAVRA_RESAMPLE_X86
// Eight pixels premultiplied in their 32-bit lanes: blue and red (the even bytes) and green and
// alpha (the odd bytes, the alpha at 255) each in 16-bit halves, multiplied by the opacity that
// `opacities` holds in both halves of each pixel's lane: (c * a + 127) / 255, taken as the exact
// ((c * a + 128) * 257) >> 16 (a 16-bit high product); the alpha lane at 255 gives a itself.
// Stored as 16-bit blue, green, red and alpha values, one pixel after another.
__attribute__((target("avx2"))) inline void resamplePremultiplyEight(__m256i px, __m256i opacities, int16_t* out) {
    const __m256i round = _mm256_set1_epi16(128);
    const __m256i divide = _mm256_set1_epi16(257);
    const __m256i blueRed = _mm256_and_si256(px, _mm256_set1_epi32(0x00FF00FF));
    const __m256i greenAlpha = _mm256_or_si256(_mm256_srli_epi16(px, 8), _mm256_set1_epi32(0x00FF0000));
    const __m256i br = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(blueRed, opacities), round), divide);
    const __m256i ga = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(greenAlpha, opacities), round), divide);
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7, stored in their order a half at a time (cheaper than
    // crossing the halves in registers).
    const __m256i lo = _mm256_unpacklo_epi16(br, ga);
    const __m256i hi = _mm256_unpackhi_epi16(br, ga);
    auto* at = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(at, _mm256_castsi256_si128(lo));
    _mm_storeu_si128(at + 1, _mm256_castsi256_si128(hi));
    _mm_storeu_si128(at + 2, _mm256_extracti128_si256(lo, 1));
    _mm_storeu_si128(at + 3, _mm256_extracti128_si256(hi, 1));
}

// resamplePremultiplyWide below for eight pixels a step (the same sums); answers how far it went.
__attribute__((target("avx2"))) int32_t resamplePremultiplyAvx2(const QRgb* pixels, const uchar* mask, int32_t width,
                                                               int32_t uniform, int16_t* out) {
    int32_t x = 0;
    if (uniform >= 0) {
        const __m256i opacities = _mm256_set1_epi16(int16_t(255 - uniform));
        for (; x + 8 <= width; x += 8)
            resamplePremultiplyEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x)), opacities,
                                     out + size_t(x) * 4);
        return x;
    }
    // Each of eight levels (both 128-bit halves hold all eight) into the two 16-bit halves of its
    // pixel's lane, then turned into opacities.
    const __m256i spread = _mm256_setr_epi8(0, -1, 0, -1, 1, -1, 1, -1, 2, -1, 2, -1, 3, -1, 3, -1,  //
                                            4, -1, 4, -1, 5, -1, 5, -1, 6, -1, 6, -1, 7, -1, 7, -1);
    const __m256i invert = _mm256_set1_epi16(0xFF);
    for (; x + 8 <= width; x += 8) {
        int64_t levels;
        std::memcpy(&levels, mask + x, 8);
        const __m256i opacities = _mm256_xor_si256(_mm256_shuffle_epi8(_mm256_set1_epi64x(levels), spread), invert);
        resamplePremultiplyEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x)), opacities,
                                 out + size_t(x) * 4);
    }
    return x;
}

// A masked picture's row premultiplied (opacity = 255 - mask level) into 16-bit values, four a
// pixel, as the vector pass across reads them. `uniform` is the levels' one level, or -1.
void resamplePremultiplyWide(const QRgb* pixels, const uchar* mask, int32_t width, int32_t uniform, int16_t* out) {
    int32_t x = resamplePremultiplyAvx2(pixels, mask, width, uniform, out);
    for (; x < width; ++x) {
        const uint32_t a = 255u - mask[x];
        const QRgb p = pixels[x];
        int16_t* o = out + size_t(x) * 4;
        o[0] = int16_t((qBlue(p) * a + 127) / 255);
        o[1] = int16_t((qGreen(p) * a + 127) / 255);
        o[2] = int16_t((qRed(p) * a + 127) / 255);
        o[3] = int16_t(a);
    }
}
#endif

// Premultiplies a masked picture's row (opacity = 255 - mask level) into BGRA bytes (where the
// pass across has no vector form; resamplePremultiplyWide where it has).
void resamplePremultiplyRow(const QRgb* pixels, const uchar* mask, int32_t width, uint8_t* out) {
    int32_t x = 0;
#ifdef TAVRA_RESAMPLE_X86
    if (g_resampleVectorPasses.load(std::memory_order_relaxed)) {
        // Four pixels a step in 16-bit lanes: (c * a + 127) / 255 as the exact
        // ((c * a + 128) * 257) >> 16; the alpha lane at 255 gives a itself.
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
        const __m128i round = _mm_set1_epi16(128);
        const __m128i divide = _mm_set1_epi16(257);
        for (; x + 4 <= width; x += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
            uint32_t levels;
            std::memcpy(&levels, mask + x, 4);
            __m128i a = _mm_cvtsi32_si128(int32_t(~levels));
            a = _mm_unpacklo_epi8(a, a);
            a = _mm_unpacklo_epi16(a, a);  // each pixel's opacity in its four bytes
            const auto half = [&](__m128i c, __m128i alpha) {
                const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(c, alphaLanes), alpha), round);
                return _mm_mulhi_epu16(v, divide);
            };
            const __m128i lo = half(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi8(a, zero));
            const __m128i hi = half(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi8(a, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; x < width; ++x) {
        const uint32_t a = 255u - mask[x];
        const QRgb p = pixels[x];
        out[x * 4 + 0] = uint8_t((qBlue(p) * a + 127) / 255);
        out[x * 4 + 1] = uint8_t((qGreen(p) * a + 127) / 255);
        out[x * 4 + 2] = uint8_t((qRed(p) * a + 127) / 255);
        out[x * 4 + 3] = uint8_t(a);
    }
}

// The unpremultiplied level of a premultiplied channel c at opacity a (1 to 255):
// (min(c, a) * 255 + a / 2) / a, looked up rather than divided ([a][c], 64 KiB).
const uint8_t* resampleUnpremultiplyTable() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(256 * 256, 0);
        for (uint32_t a = 1; a < 256; ++a)
            for (uint32_t c = 0; c < 256; ++c) t[a * 256 + c] = uint8_t((std::min(c, a) * 255 + a / 2) / a);
        return t;
    }();
    return table.data();
}

// Premultiplied BGRA back to the picture's opaque colours and its mask; what is fully
// transparent becomes white, as a new picture's pixels are.
void resampleUnpremultiplyRow(uint8_t* bgra, uchar* mask, int32_t width) {
    const bool lookUp = g_resampleVectorPasses.load(std::memory_order_relaxed);
    const uint8_t* table = lookUp ? resampleUnpremultiplyTable() : nullptr;
    int32_t x = 0;
#ifdef TAVRA_RESAMPLE_X86
    if (resampleVectorPasses()) x = resampleUnpremultiplyAvx2(bgra, mask, width);
#endif
    for (; x < width; ++x) {
        uint8_t* p = bgra + x * 4;
        const uint32_t a = p[3];
        mask[x] = uchar(255 - a);
        if (a == 0) {
            std::memcpy(p, &kResampleWhite, 4);
            continue;
        }
        if (lookUp) {
            const uint8_t* row = table + a * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        } else {
            for (int c = 0; c < 3; ++c) p[c] = uint8_t((std::min<uint32_t>(p[c], a) * 255 + a / 2) / a);
        }
        p[3] = 255;
    }
}

void resampleFillWhite(uint8_t* row, int32_t from, int32_t to) {
    // The test also keeps a reversed range from turning into a huge size_t length.
    if (to > from) std::memset(row + size_t(from) * 4, 0xFF, size_t(to - from) * 4);
}

struct ResampleJob {
    const Picture* source = nullptr;
    const uchar* maskBits = nullptr;
    qsizetype maskStride = 0;
    Axis ax;
    Axis ay;
    bool vectorH = false;
    bool vectorV = false;
    int32_t outWidth = 0;
    uint8_t* outBits = nullptr;  // taken once on the calling thread (PicEditBands::Rows)
    qsizetype outStride = 0;
    uint8_t* outMaskBits = nullptr;  // null without a mask
    qsizetype outMaskStride = 0;
    // With a mask: after each piece of kResamplePiece source pixels is premultiplied, the inside
    // columns before this one read only what is premultiplied (the last is ax.insideEnd).
    std::vector<int32_t> pieceEnds;
};

void resampleFindPieceEnds(ResampleJob& job, int32_t sourceWidth) {
    const Axis& ax = job.ax;
    job.pieceEnds.clear();
    int32_t end = ax.insideBegin;
    for (int32_t ready = 0; ready < sourceWidth;) {
        ready = std::min(sourceWidth, ready + kResamplePiece);
        while (end < ax.insideEnd && ax.start[size_t(end)] + ax.taps <= ready) ++end;
        job.pieceEnds.push_back(end);
    }
}

// The scratch a thread keeps from one band (and one picture) to the next: fresh memory costs a
// page fault per 4 KiB, more than filtering the rows it holds.
struct ResampleScratch {
    std::vector<int16_t> ring;
    std::vector<const int16_t*> rows;
    std::vector<uint8_t> premultiplied;  // a masked row: bytes for the portable pass across
    std::vector<int16_t> wide;           // 16-bit values for the vector one
};

// Rows [y0, y1) of the result: each source row they need is filtered across once into a ring of
// rows, and every result row is filtered down from the ring.
class ResampleBand {
public:
    ResampleBand(const ResampleJob& job, ResampleScratch& scratch) : m_job(job), m_scratch(scratch) {
        m_width = job.ax.insideEnd - job.ax.insideBegin;
        const size_t ring = size_t(std::max(job.ay.taps, 1)) * size_t(std::max(m_width, 0)) * 4;
        if (m_scratch.ring.size() < ring) m_scratch.ring.resize(ring);
        if (m_scratch.rows.size() < size_t(std::max(job.ay.taps, 1))) m_scratch.rows.resize(size_t(job.ay.taps));
        std::vector<uint8_t>& bytes = m_scratch.premultiplied;
        std::vector<int16_t>& wide = m_scratch.wide;
        const size_t values = size_t(job.source->Width()) * 4;
        if (job.maskBits && !job.vectorH && bytes.size() < values) bytes.resize(values);
        if (job.maskBits && job.vectorH && wide.size() < values) wide.resize(values);
    }

    void Run(int32_t y0, int32_t y1) {
        int64_t next = INT64_MIN;  // the first source row the ring does not hold yet
        const Axis& ay = m_job.ay;
        const Axis& ax = m_job.ax;
        const int32_t taps = ay.taps;
        for (int32_t y = y0; y < y1; ++y) {
            uint8_t* row = m_job.outBits + qsizetype(y) * m_job.outStride;
            uchar* maskRow = m_job.outMaskBits ? m_job.outMaskBits + qsizetype(y) * m_job.outMaskStride : nullptr;
            const int32_t outWidth = m_job.outWidth;
            if (y < ay.insideBegin || y >= ay.insideEnd || m_width <= 0) {
                resampleFillWhite(row, 0, outWidth);
                if (maskRow) std::memset(maskRow, 255, size_t(outWidth));
                continue;
            }
            const int32_t s = ay.start[size_t(y)];
            for (int64_t r = std::max<int64_t>(next, s); r < int64_t(s) + taps; ++r) across(int32_t(r));
            next = std::max<int64_t>(next, int64_t(s) + taps);
            for (int32_t k = 0; k < taps; ++k) m_scratch.rows[size_t(k)] = slot(s + k);
            const int16_t* w = ay.weights.data() + size_t(y) * size_t(taps);
            uint8_t* inside = row + size_t(ax.insideBegin) * 4;
            uchar* insideLevels = maskRow ? maskRow + ax.insideBegin : nullptr;
            int32_t finished = 0;  // pixels also unpremultiplied already
#ifdef TAVRA_RESAMPLE_X86
            if (m_job.vectorV && maskRow)
                finished = resampleDownAvx2<true>(m_scratch.rows.data(), w, taps, m_width * 4, inside, insideLevels);
            else if (m_job.vectorV)
                resampleDownAvx2<false>(m_scratch.rows.data(), w, taps, m_width * 4, inside, nullptr);
            else
#endif
                resampleDownPortable(m_scratch.rows.data(), w, taps, m_width * 4, inside);
            resampleFillWhite(row, 0, ax.insideBegin);
            resampleFillWhite(row, ax.insideEnd, outWidth);
            if (maskRow) {
                // A transparent picture's margins are transparent too.
                std::memset(maskRow, 255, size_t(ax.insideBegin));
                std::memset(maskRow + ax.insideEnd, 255, size_t(outWidth - ax.insideEnd));
                resampleUnpremultiplyRow(inside + size_t(finished) * 4, insideLevels + finished, m_width - finished);
            } else {
                // An opaque source stays opaque (the weights sum to one, so this only makes sure).
                auto* px = reinterpret_cast<uint32_t*>(inside);
                for (int32_t x = 0; x < m_width; ++x) px[x] |= 0xFF000000u;
            }
        }
    }

private:
    // Any `taps` consecutive source rows have different remainders, so the rows one result row
    // needs never share a slot.
    int16_t* slot(int32_t sourceRow) {
        return m_scratch.ring.data() + size_t(sourceRow % m_job.ay.taps) * size_t(m_width) * 4;
    }

    void across(int32_t sourceRow) {
        const QImage& image = m_job.source->Image();
        const uint8_t* src = image.constScanLine(sourceRow);
        const Axis& ax = m_job.ax;
        if (!m_job.maskBits) {
            acrossColumns(src, slot(sourceRow), ax.insideBegin, ax.insideEnd);
            return;
        }
        const int32_t width = image.width();
        const uchar* levels = m_job.maskBits + sourceRow * m_job.maskStride;
        // The vector road looks at the levels of each piece: a piece of one level is premultiplied
        // by that opacity alone, and a wholly transparent row filters to nothing but zeros.
        const bool vector = m_job.vectorH;
        if (vector && PicEditVectorLanes::OneLevelOf(levels, std::min(width, kResamplePiece)) == 255 &&
            PicEditVectorLanes::OneLevelOf(levels, width) == 255) {
            std::memset(slot(sourceRow), 0, size_t(m_width) * 4 * sizeof(int16_t));
            return;
        }
        // The row is premultiplied a piece at a time just ahead of the columns that read it, so
        // that reading the source overlaps the filtering as it does for an opaque row. The vector
        // road keeps the premultiplied values in 16 bits, as its pass across takes them.
        const auto* pixels = reinterpret_cast<const QRgb*>(src);
        int16_t* out = slot(sourceRow);
        int32_t ready = 0;  // source pixels premultiplied
        int32_t x = ax.insideBegin;
        for (size_t piece = 0; x < ax.insideEnd; ++piece) {
            const int32_t next = std::min(width, ready + kResamplePiece);
            const int32_t end = m_job.pieceEnds[piece];
#ifdef TAVRA_RESAMPLE_X86
            if (vector) {
                int16_t* wide = m_scratch.wide.data();
                resamplePremultiplyWide(pixels + ready, levels + ready, next - ready,
                                        PicEditVectorLanes::OneLevelOf(levels + ready, next - ready), wide + size_t(ready) * 4);
                if (x < end) resampleAcrossAvx2(wide, ax, out, x, end);
                ready = next;
                x = end;
                continue;
            }
#endif
            uint8_t* premultiplied = m_scratch.premultiplied.data();
            resamplePremultiplyRow(pixels + ready, levels + ready, next - ready, premultiplied + size_t(ready) * 4);
            acrossColumns(premultiplied, out, x, end);
            ready = next;
            x = end;
        }
    }

    void acrossColumns(const uint8_t* src, int16_t* out, int32_t from, int32_t to) {
        if (from >= to) return;
#ifdef TAVRA_RESAMPLE_X86
        if (m_job.vectorH) {
            resampleAcrossAvx2(src, m_job.ax, out, from, to);
            return;
        }
#endif
        resampleAcrossPortable(src, m_job.ax, out, from, to);
    }

    const ResampleJob& m_job;
    ResampleScratch& m_scratch;
    int32_t m_width = 0;
};

void resampleBand(const ResampleJob& job, int32_t y0, int32_t y1) {
    // Bands that run on the same thread reuse these buffers; bands on different threads never
    // share them.
    thread_local ResampleScratch scratch;
    ResampleBand(job, scratch).Run(y0, y1);
}

// Runs the bands on the editing pool, the calling thread taking its share (small pictures stay
// on the calling thread). Each band is one piece: a band starts its ring afresh, so bands are
// few (a handful per thread, enough that a busy core only takes fewer).
void resampleRunBands(const ResampleJob& job, int32_t height) {
    const int32_t threads = PicEditBands::ThreadCount();
    // For 1000 rows and 8 threads, 1000 / 16 = 62 is capped at 24 bands and the granule becomes
    // 1023 / 24 = 42 rows. Fewer than 32 rows make a single band.
    const int32_t bands = std::clamp<int32_t>(height / 16, 1, threads * 3);
    const int32_t granule = (height + bands - 1) / bands;
    // Pixels of work per row, counting the taps of both passes.
    const int64_t perRow = int64_t(job.ax.insideEnd - job.ax.insideBegin) * std::max(1, (job.ax.taps + job.ay.taps) / 4);
    // The lambda holds only a reference to the job in DrawScaled's frame, so this call must not
    // return before the last band has finished.
    PicEditBands::Run(height, granule, perRow, [&job](int32_t first, int32_t end) { resampleBand(job, first, end); },
                      nullptr, PicEditBands::Progress());
}

}  // namespace

// Computes sinc(t) * sinc(t / 3) in one fraction. Values next to 0 are answered directly to avoid
// 0 / 0, and from 3 on the kernel is zero. Between 1 and 2 it is negative, about -0.135 at 1.5,
// which is where overshoot comes from.
double Lanczos3(double t) {
    t = std::fabs(t);
    if (t < 1e-12) return 1.0;
    if (t >= 3.0) return 0.0;
    const double a = M_PI * t;
    return 3.0 * std::sin(a) * std::sin(a / 3.0) / (a * a);
}

Axis MakeAxis(int32_t sourceLength, int64_t imageLength, int64_t offset, int32_t destLength, int32_t multiple) {
    Axis axis;
    if (sourceLength < 1 || imageLength < 1 || destLength < 1 || multiple < 1) return axis;
    const double scale = double(imageLength) / double(sourceLength);
    const double filterScale = std::min(1.0, scale);
    const double support = 3.0 / filterScale;
    // Halving 100 pixels gives a support of 6 and at most 13 taps, rounded up to 16 for multiple 4
    // or 14 for multiple 2. Any enlargement has support 3 and at most 7 taps.
    const int64_t most = std::min<int64_t>(int64_t(std::ceil(2.0 * support)) + 1, sourceLength);
    const int64_t taps = (most + multiple - 1) / multiple * multiple;
    // Only rounding up can get here, since `most` is already capped at the source length. A
    // 6-pixel source with multiple 4 would need 8 taps and gets an empty axis; with multiple 1 it
    // gets 6.
    if (taps > sourceLength) return axis;
    axis.taps = int32_t(taps);
    // An image of 50 at offset -20 on a canvas of 40 covers [0, 30).
    axis.insideBegin = int32_t(std::clamp<int64_t>(offset, 0, destLength));
    axis.insideEnd = int32_t(std::clamp<int64_t>(offset + imageLength, 0, destLength));
    axis.start.assign(size_t(destLength), 0);
    axis.weights.assign(size_t(destLength) * size_t(taps), 0);
    std::vector<double> raw(static_cast<size_t>(taps));
    for (int32_t d = axis.insideBegin; d < axis.insideEnd; ++d) {
        // Maps pixel centres, not corners: at half size, destination 0 lies at 0.5 / 0.5 - 0.5 =
        // 0.5, midway between source pixels 0 and 1.
        const double center = (double(d - offset) + 0.5) / scale - 0.5;
        int64_t lo = int64_t(std::ceil(center - support));
        int64_t hi = int64_t(std::floor(center + support));
        // Taps beyond the source are dropped. Dividing by the sum of the remaining ones later
        // keeps the edges at full brightness.
        lo = std::max<int64_t>(lo, 0);
        hi = std::min<int64_t>(hi, sourceLength - 1);
        if (hi - lo + 1 > most) hi = lo + most - 1;
        double sum = 0.0;
        for (int64_t j = lo; j <= hi; ++j) {
            raw[size_t(j - lo)] = Lanczos3((double(j) - center) * filterScale);
            sum += raw[size_t(j - lo)];
        }
        if (hi < lo || std::fabs(sum) < 1e-12) {
            // No tap reaches (not expected from the kernel): the nearest pixel.
            lo = hi = std::clamp<int64_t>(int64_t(std::floor(center + 0.5)), 0, sourceLength - 1);
            raw[0] = 1.0;
            sum = 1.0;
        }
        // Near the far end the window moves back so all taps stay inside the source. Halving 100
        // pixels with 16 taps, destination 49 uses pixels 93 to 99: start becomes 84, and the
        // weights go to places 9 to 15 after nine zeros.
        const int64_t start = std::max<int64_t>(0, std::min<int64_t>(lo, sourceLength - taps));
        axis.start[size_t(d)] = int32_t(start);
        int16_t* w = axis.weights.data() + size_t(d) * size_t(taps);
        // Tracks what rounding made of the sum. If the weights add up to 16382, the largest gets
        // the missing 2, so flat areas keep their exact level.
        int32_t total = 0;
        int64_t largest = lo;
        for (int64_t j = lo; j <= hi; ++j) {
            const int32_t v = int32_t(std::lround(raw[size_t(j - lo)] / sum * (1 << kWeightBits)));
            w[j - start] = int16_t(v);
            total += v;
            if (raw[size_t(j - lo)] > raw[size_t(largest - lo)]) largest = j;
        }
        // The rounding's remainder goes to the largest weight, so the weights sum to exactly one.
        w[largest - start] = int16_t(w[largest - start] + ((1 << kWeightBits) - total));
    }
    return axis;
}

// DrawScaled reads the flag once at its start, so a change applies from the next call and not to
// one already running.
bool SetVectorPassesForTesting(bool on) { return g_resampleVectorPasses.exchange(on); }

PicturePtr DrawScaled(const Picture& source, const Placement& p) {
    if (source.IsNull() || source.IsMask() || p.canvasWidth < 1 || p.canvasHeight < 1 || p.imageWidth < 1 ||
        p.imageHeight < 1)
        return nullptr;
    try {
        ResampleJob job;
        job.source = &source;
        const bool vector = resampleVectorPasses();
        job.ax = MakeAxis(source.Width(), p.imageWidth, p.x, p.canvasWidth, vector ? 4 : 1);
        job.vectorH = vector && job.ax.taps > 0;
        if (!job.vectorH) job.ax = MakeAxis(source.Width(), p.imageWidth, p.x, p.canvasWidth, 1);
        job.ay = MakeAxis(source.Height(), p.imageHeight, p.y, p.canvasHeight, vector ? 2 : 1);
        if (!(vector && job.ay.taps > 0)) job.ay = MakeAxis(source.Height(), p.imageHeight, p.y, p.canvasHeight, 1);
        job.vectorV = vector && job.ay.taps % 2 == 0;
        if (job.ax.taps < 1 || job.ay.taps < 1) return nullptr;

        QImage out = PixelPool::Take(QSize(p.canvasWidth, p.canvasHeight), QImage::Format_ARGB32);
        if (out.isNull()) return nullptr;
        auto result = std::make_shared<Picture>(0, 0, false);
        result->Image() = std::move(out);
        PicturePtr sourceMask = const_cast<Picture&>(source).Mask(false);
        if (sourceMask) {
            job.maskBits = sourceMask->Image().constBits();
            job.maskStride = sourceMask->Image().bytesPerLine();
            resampleFindPieceEnds(job, source.Width());
            // Every level of the result's mask is written: a pooled buffer, not filled first.
            if (!result->SetMaskLevels(PixelPool::Take(QSize(p.canvasWidth, p.canvasHeight), QImage::Format_Grayscale8)))
                return nullptr;
            const PicEditBands::Rows maskRows(result->Mask(false)->Image());
            job.outMaskBits = maskRows.bits;
            job.outMaskStride = maskRows.stride;
        }
        const PicEditBands::Rows rows(result->Image());
        job.outWidth = p.canvasWidth;
        job.outBits = rows.bits;
        job.outStride = rows.stride;
        resampleRunBands(job, p.canvasHeight);
        PicEditDeep::Carry(source, *result, [&](const QImage& deep) { return PicEditDeep::Scaled(deep, sourceMask != nullptr, p); });
        return result;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace PicEditResample
