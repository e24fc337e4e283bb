// The pixel work of PictureFilter::AcceptFilterToPicture.
//
// Each band keeps a ring of the source rows its kernel reaches, unpacked to one float plane per
// channel with the edge pixels repeated r times on either side, so that every tap is a plain
// shifted read and the inner loops over a row vectorise. The sums are exact: the kernel's
// largest possible sum (Σ|w| × 255) stays below 2^24, where floats hold every whole number; a
// kernel whose sums could pass that goes through the int64 loop instead. A rank-one kernel keeps
// its ring as horizontally filtered rows and adds the vertical taps only.
#include "picedit/PictureFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include <immintrin.h>

#include "picedit/PicEditBands.h"
#include "tasks/MPicMng.h"

namespace {

std::atomic<int32_t> g_threadLimit{0};
std::atomic<uint64_t> g_runNumber{0};

constexpr double kExactFloatLimit = 16777216.0;  // 2^24

// The kernel as the run uses it.
struct Kernel {
    int32_t size = 0;
    int32_t radius = 0;
    std::vector<float> taps;          // row-major, size × size
    bool separable = false;
    std::vector<float> across, down;  // taps(l, k) = down[k] × across[l]
    bool exactInFloat = true;
    std::vector<int64_t> wholeTaps;
    double divisor = 1;
    bool floatDivides = false;  // a whole divisor that floats divide exactly enough (ComposeInput)
    int32_t mode = 0;
    int32_t keep = 0;  // of 255: the share of the source kept
};

// A rank-one kernel as the outer product of two whole-number vectors.
bool SplitRankOne(const std::vector<int32_t>& table, int32_t size, std::vector<float>& across, std::vector<float>& down) {
    int32_t firstRow = -1;
    for (int32_t k = 0; k < size && firstRow < 0; ++k)
        for (int32_t l = 0; l < size; ++l)
            if (table[size_t(k * size + l)] != 0) {
                firstRow = k;
                break;
            }
    if (firstRow < 0) return false;
    std::vector<int64_t> row(size_t(size), 0);
    int64_t divisor = 0;
    int32_t pivot = -1;
    for (int32_t l = 0; l < size; ++l) {
        row[size_t(l)] = table[size_t(firstRow * size + l)];
        divisor = std::gcd(divisor, row[size_t(l)]);
        if (pivot < 0 && row[size_t(l)] != 0) pivot = l;
    }
    for (int64_t& v : row) v /= divisor;
    std::vector<int64_t> column(size_t(size), 0);
    for (int32_t k = 0; k < size; ++k) {
        const int64_t at = table[size_t(k * size + pivot)];
        if (at % row[size_t(pivot)] != 0) return false;
        column[size_t(k)] = at / row[size_t(pivot)];
        for (int32_t l = 0; l < size; ++l)
            if (int64_t(table[size_t(k * size + l)]) != column[size_t(k)] * row[size_t(l)]) return false;
    }
    across.assign(row.begin(), row.end());
    down.assign(column.begin(), column.end());
    return true;
}

// The row loops come twice, for AVX2 and for the baseline, chosen once per call (explicit
// dispatch rather than target_clones, which GCC 12 cannot compile under ThreadSanitizer at -O3).
bool UseAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// The edge pixels of each plane repeated r times on either side.
void RepeatEdges(float* const* planes, int32_t count, int32_t width, int32_t radius) {
    for (int32_t c = 0; c < count; ++c) {
        float* plane = planes[c];
        for (int32_t i = 0; i < radius; ++i) {
            plane[i] = plane[radius];
            plane[radius + width + i] = plane[radius + width - 1];
        }
    }
}

// One source row into three channel planes of width + 2r, the edge pixels repeated.
inline __attribute__((always_inline)) void UnpackBody(const uint32_t* __restrict pixels, int32_t width,
                                                      float* __restrict red, float* __restrict green,
                                                      float* __restrict blue) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        red[x] = float((p >> 16) & 0xFF);
        green[x] = float((p >> 8) & 0xFF);
        blue[x] = float(p & 0xFF);
    }
}

__attribute__((target("avx2"))) void UnpackAvx2(const uint32_t* pixels, int32_t width, float* red, float* green, float* blue) {
    UnpackBody(pixels, width, red, green, blue);
}

void UnpackBase(const uint32_t* pixels, int32_t width, float* red, float* green, float* blue) {
    UnpackBody(pixels, width, red, green, blue);
}

void Unpack(const uint32_t* pixels, int32_t width, int32_t radius, float* red, float* green, float* blue) {
    (UseAvx2() ? UnpackAvx2 : UnpackBase)(pixels, width, red + radius, green + radius, blue + radius);
    float* const planes[3] = {red, green, blue};
    RepeatEdges(planes, 3, width, radius);
}

// One source row and its mask row into three planes of the colours premultiplied by the opacity
// (255 - level, rounded as the integer (c × a + 127) / 255, which is ((t + (t >> 8)) >> 8) with
// t = c × a + 128 for every c and a up to 255: no division) and a row of the opacity bytes.
inline __attribute__((always_inline)) void UnpackPremultipliedBody(const uint32_t* __restrict pixels,
                                                                   const uchar* __restrict levels, int32_t width,
                                                                   float* __restrict red, float* __restrict green,
                                                                   float* __restrict blue, uchar* __restrict opacity) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x], a = 255u - levels[x];
        const uint32_t tr = ((p >> 16) & 0xFF) * a + 128, tg = ((p >> 8) & 0xFF) * a + 128, tb = (p & 0xFF) * a + 128;
        red[x] = float(int32_t((tr + (tr >> 8)) >> 8));
        green[x] = float(int32_t((tg + (tg >> 8)) >> 8));
        blue[x] = float(int32_t((tb + (tb >> 8)) >> 8));
        opacity[x] = uchar(a);
    }
}

// The same eight pixels at a time: t = c × a + 128 is below 2^16, so a 16-bit multiply of the
// 32-bit lanes gives it, and (t + (t >> 8)) >> 8 is (t × 257) >> 16 for every such t, the high half
// of a 16-bit multiply.
__attribute__((target("avx2"))) void UnpackPremultipliedAvx2(const uint32_t* pixels, const uchar* levels, int32_t width,
                                                             float* red, float* green, float* blue, uchar* opacity) {
    const int32_t whole = width & ~7;
    const __m256i byte = _mm256_set1_epi32(0xFF), round = _mm256_set1_epi32(128), by257 = _mm256_set1_epi32(257);
    float* const planes[3] = {red, green, blue};
    for (int32_t x = 0; x < whole; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels + x));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(opacity + x), _mm_sub_epi8(_mm_set1_epi8(-1), eight));
        const __m256i a = _mm256_sub_epi32(byte, _mm256_cvtepu8_epi32(eight));
        for (int c = 0; c < 3; ++c) {
            const __m256i channel = _mm256_and_si256(_mm256_srli_epi32(p, 16 - 8 * c), byte);
            const __m256i v = _mm256_mulhi_epu16(_mm256_add_epi32(_mm256_mullo_epi16(channel, a), round), by257);
            _mm256_storeu_ps(planes[c] + x, _mm256_cvtepi32_ps(v));
        }
    }
    UnpackPremultipliedBody(pixels + whole, levels + whole, width - whole, red + whole, green + whole, blue + whole,
                            opacity + whole);
}

void UnpackPremultipliedBase(const uint32_t* pixels, const uchar* levels, int32_t width, float* red, float* green,
                             float* blue, uchar* opacity) {
    UnpackPremultipliedBody(pixels, levels, width, red, green, blue, opacity);
}

void UnpackPremultiplied(const uint32_t* pixels, const uchar* levels, int32_t width, int32_t radius, float* red,
                         float* green, float* blue, uchar* opacity) {
    (UseAvx2() ? UnpackPremultipliedAvx2 : UnpackPremultipliedBase)(pixels, levels, width, red + radius, green + radius,
                                                                    blue + radius, opacity + radius);
    float* const planes[3] = {red, green, blue};
    RepeatEdges(planes, 3, width, radius);
    std::memset(opacity, opacity[radius], size_t(radius));
    std::memset(opacity + radius + width, opacity[radius + width - 1], size_t(radius));
}

inline __attribute__((always_inline)) void AddTapBody(float* __restrict acc, const float* __restrict src, float w,
                                                      int32_t count) {
    for (int32_t x = 0; x < count; ++x) acc[x] += w * src[x];
}

__attribute__((target("avx2"))) void AddTapAvx2(float* __restrict acc, const float* __restrict src, float w, int32_t count) {
    AddTapBody(acc, src, w, count);
}

void AddTapBase(float* __restrict acc, const float* __restrict src, float w, int32_t count) { AddTapBody(acc, src, w, count); }

void AddTap(float* acc, const float* src, float w, int32_t count) {
    if (UseAvx2()) AddTapAvx2(acc, src, w, count);
    else AddTapBase(acc, src, w, count);
}

inline __attribute__((always_inline)) void AddTapBytesBody(float* __restrict acc, const uchar* __restrict src, float w,
                                                           int32_t count) {
    for (int32_t x = 0; x < count; ++x) acc[x] += w * float(int32_t(src[x]));
}

__attribute__((target("avx2"))) void AddTapBytesAvx2(float* __restrict acc, const uchar* __restrict src, float w, int32_t count) {
    AddTapBytesBody(acc, src, w, count);
}

void AddTapBytesBase(float* __restrict acc, const uchar* __restrict src, float w, int32_t count) {
    AddTapBytesBody(acc, src, w, count);
}

// AddTap of a row of bytes.
void AddTapBytes(float* acc, const uchar* src, float w, int32_t count) {
    if (UseAvx2()) AddTapBytesAvx2(acc, src, w, count);
    else AddTapBytesBase(acc, src, w, count);
}

// Whether the `count` bytes all equal the first.
inline __attribute__((always_inline)) bool AllAsFirstBody(const uchar* __restrict bytes, int32_t count) {
    uchar differ = 0;
    const uchar first = bytes[0];
    for (int32_t i = 0; i < count; ++i) differ |= uchar(bytes[i] ^ first);
    return differ == 0;
}

// The columns of a block whose covered opacity is worked out at once: where the mask holds one
// opacity across all the pixels the block's kernels reach, the covered opacity is that opacity
// (the sum of the weights' sizes times it, divided by that sum) and the opacity is not filtered.
constexpr int32_t kBlock = 64;

// For each block of kBlock columns of a row of opacity bytes (width + 2 r, the edge bytes repeated
// r times on either side), its opacity when that is one across the block's reach (its columns and
// r beyond either side), else -1.
inline __attribute__((always_inline)) void MarkEvenBlocksBody(const uchar* __restrict opacity, int32_t width, int32_t radius,
                                                              int16_t* __restrict blocks, int32_t count) {
    for (int32_t b = 0; b < count; ++b) {
        const int32_t from = b * kBlock, to = std::min(width, from + kBlock) + 2 * radius;
        blocks[b] = AllAsFirstBody(opacity + from, to - from) ? int16_t(opacity[from]) : int16_t(-1);
    }
}

// The same with 32 bytes compared at once, the last 32 of a reach (overlapping the ones before)
// after the whole ones; a reach shorter than 32 bytes one at a time.
__attribute__((target("avx2"))) void MarkEvenBlocksAvx2(const uchar* opacity, int32_t width, int32_t radius, int16_t* blocks,
                                                        int32_t count) {
    for (int32_t b = 0; b < count; ++b) {
        const int32_t from = b * kBlock, reach = std::min(width, from + kBlock) + 2 * radius - from;
        const uchar* bytes = opacity + from;
        if (reach < 32) {
            blocks[b] = AllAsFirstBody(bytes, reach) ? int16_t(bytes[0]) : int16_t(-1);
            continue;
        }
        const __m256i first = _mm256_set1_epi8(char(bytes[0]));
        __m256i differ = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + reach - 32)), first);
        for (int32_t i = 0; i + 32 <= reach; i += 32)
            differ = _mm256_or_si256(differ, _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)), first));
        blocks[b] = _mm256_testz_si256(differ, differ) ? int16_t(bytes[0]) : int16_t(-1);
    }
}

void MarkEvenBlocksBase(const uchar* opacity, int32_t width, int32_t radius, int16_t* blocks, int32_t count) {
    MarkEvenBlocksBody(opacity, width, radius, blocks, count);
}

void MarkEvenBlocks(const uchar* opacity, int32_t width, int32_t radius, int16_t* blocks, int32_t count) {
    (UseAvx2() ? MarkEvenBlocksAvx2 : MarkEvenBlocksBase)(opacity, width, radius, blocks, count);
}

void ClearRow(float* acc, int32_t count) { std::fill(acc, acc + count, 0.0f); }

// The scale of each covered opacity of a row of opacity sums (whole numbers from 0 below 2^24,
// over a whole divisor of at most 2^24): 255 / the quotient truncated and held to a byte, -1 where
// that is 0.
inline __attribute__((always_inline)) void CoverScalesBody(const float* __restrict sums, double divisor,
                                                           float* __restrict scales, int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
        const int32_t cover = std::clamp(int32_t(std::clamp(double(sums[x]) / divisor, -1.0e6, 1.0e6)), 0, 255);
        scales[x] = cover == 0 ? -1.0f : 255.0f / float(cover);
    }
}

// The same eight at a time: the float quotient of such whole numbers truncates as the exact one
// (see Compose8), and the float 255 / cover is the scalar one.
__attribute__((target("avx2"))) inline __m256 CoverScales8(__m256 sums, __m256 divisor) {
    const __m256 top = _mm256_set1_ps(255.0f);
    const __m256 cover = _mm256_round_ps(_mm256_min_ps(_mm256_max_ps(_mm256_div_ps(sums, divisor), _mm256_setzero_ps()), top),
                                         _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256 zero = _mm256_cmp_ps(cover, _mm256_setzero_ps(), _CMP_EQ_OQ);
    return _mm256_blendv_ps(_mm256_div_ps(top, cover), _mm256_set1_ps(-1.0f), zero);
}

__attribute__((target("avx2"))) void CoverScalesAvx2(const float* sums, double divisor, float* scales, int32_t count) {
    const int32_t whole = count & ~7;
    const __m256 d = _mm256_set1_ps(float(divisor));
    for (int32_t x = 0; x < whole; x += 8) _mm256_storeu_ps(scales + x, CoverScales8(_mm256_loadu_ps(sums + x), d));
    CoverScalesBody(sums + whole, divisor, scales + whole, count - whole);
}

// The opacity filtered in 16-bit lanes, for weights' sizes whose sums stay within 16 bits (the
// sizes summing to at most 257): each tap's product and every partial sum are whole numbers below
// 2^16, so the wrapping 16-bit multiplies and adds give them exactly. All the taps of sixteen
// pixels are summed in registers. A tap: its row among the rows given, its column offset, its size.
struct WordTap {
    int32_t row, column;
    int16_t weight;
};

// The whole quotient of 16-bit numbers by a whole divisor d (here 1 to 257) in 16-bit lanes, with
// no division: with l = ceil(log2 d) and m = floor(2^16 (2^l - d) / d) + 1 (below 2^16),
// n / d truncated is (t + ((n - t) >> 1)) >> (l - 1) for t = (n × m) >> 16, for every n below
// 2^16 (worked through for each such d and n); d = 1 keeps n.
struct WordDivision {
    int32_t divisor = 1;
    uint16_t factor = 0;
    int32_t shift = 0;  // l - 1
    explicit WordDivision(int32_t d) : divisor(d) {
        int32_t l = 0;
        while ((1 << l) < d) ++l;
        if (d > 1) {
            factor = uint16_t((uint64_t(1) << 16) * uint64_t((1 << l) - d) / uint64_t(d) + 1);
            shift = l - 1;
        }
    }
};

__attribute__((target("avx2"))) inline __m256i Divided16(__m256i n, const WordDivision& by) {
    if (by.divisor == 1) return n;
    const __m256i t = _mm256_mulhi_epu16(n, _mm256_set1_epi16(int16_t(by.factor)));
    const __m256i sum = _mm256_add_epi16(t, _mm256_srli_epi16(_mm256_sub_epi16(n, t), 1));
    return _mm256_srl_epi16(sum, _mm_cvtsi32_si128(by.shift));
}

// The 16-bit sums of sixteen pixels as scales (CoverScalesBody): the covers divided in 16-bit
// lanes and held to a byte, the float 255 / cover.
__attribute__((target("avx2"))) inline void StoreCoverScales16(__m256i sums, const WordDivision& by, float* scales) {
    const __m256i covers = _mm256_min_epu16(Divided16(sums, by), _mm256_set1_epi16(255));
    const __m256 top = _mm256_set1_ps(255.0f), none = _mm256_set1_ps(-1.0f);
    const __m256 lo = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(covers)));
    const __m256 hi = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(covers, 1)));
    _mm256_storeu_ps(scales, _mm256_blendv_ps(_mm256_div_ps(top, lo), none, _mm256_cmp_ps(lo, _mm256_setzero_ps(), _CMP_EQ_OQ)));
    _mm256_storeu_ps(scales + 8, _mm256_blendv_ps(_mm256_div_ps(top, hi), none, _mm256_cmp_ps(hi, _mm256_setzero_ps(), _CMP_EQ_OQ)));
}

// Sixteen lanes of a row of bytes or 16-bit words from x on.
__attribute__((target("avx2"))) inline __m256i Load16(const uchar* row, int32_t x) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
}

__attribute__((target("avx2"))) inline __m256i Load16(const uint16_t* row, int32_t x) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
}

// The 16-bit sums of pixels x to x + 16 kLanes - 1, sixteen to a lane: each sums the taps'
// weight × rows[row][x + column]. Several lanes share each tap's loads of its row and weight.
template <int32_t kLanes, typename T>
__attribute__((target("avx2"))) inline void WordSums(const T* const* rows, const WordTap* taps, int32_t tapCount, int32_t x,
                                                     __m256i (&sums)[kLanes]) {
    for (int32_t i = 0; i < kLanes; ++i) sums[i] = _mm256_setzero_si256();
    for (int32_t t = 0; t < tapCount; ++t) {
        const T* row = rows[taps[t].row] + x + taps[t].column;
        const __m256i weight = _mm256_set1_epi16(taps[t].weight);
        for (int32_t i = 0; i < kLanes; ++i) sums[i] = _mm256_add_epi16(sums[i], _mm256_mullo_epi16(Load16(row, 16 * i), weight));
    }
}

// The sums of the first `whole` pixels (a multiple of 16) handed to `sink` sixteen at a time,
// sixty-four to a round where they reach.
template <typename T, typename Sink>
__attribute__((target("avx2"))) inline void EachWordSums(const T* const* rows, const WordTap* taps, int32_t tapCount, int32_t whole,
                                                         const Sink& sink) {
    int32_t x = 0;
    for (; x + 64 <= whole; x += 64) {
        __m256i sums[4];
        WordSums(rows, taps, tapCount, x, sums);
        for (int32_t i = 0; i < 4; ++i) sink(x + 16 * i, sums[i]);
    }
    for (; x < whole; x += 16) {
        __m256i sums[1];
        WordSums(rows, taps, tapCount, x, sums);
        sink(x, sums[0]);
    }
}

template <typename T>
inline int32_t WordSum(const T* const* rows, const WordTap* taps, int32_t tapCount, int32_t x) {
    int32_t sum = 0;
    for (int32_t t = 0; t < tapCount; ++t) sum += taps[t].weight * int32_t(rows[taps[t].row][x + taps[t].column]);
    return sum;
}

// The scales of `count` pixels from rows of opacity bytes, or of 16-bit sums (a rank-one
// kernel's opacity filtered across).
template <typename T>
__attribute__((target("avx2"))) void CoverScalesOfWords(const T* const* rows, const WordTap* taps, int32_t tapCount, double divisor,
                                                        float* scales, int32_t count) {
    const int32_t whole = count & ~15;
    const WordDivision by{int32_t(divisor)};
    struct Sink {
        const WordDivision& by;
        float* scales;
        __attribute__((target("avx2"))) void operator()(int32_t x, __m256i sums) const { StoreCoverScales16(sums, by, scales + x); }
    };
    EachWordSums(rows, taps, tapCount, whole, Sink{by, scales});
    for (int32_t x = whole; x < count; ++x) {
        const float sum = float(WordSum(rows, taps, tapCount, x));
        CoverScalesBody(&sum, divisor, scales + x, 1);
    }
}

// A row of opacity bytes filtered across into 16-bit sums (the taps' rows all 0).
__attribute__((target("avx2"))) void FilterBytesAcross(const uchar* bytes, const WordTap* taps, int32_t tapCount, uint16_t* words,
                                                       int32_t count) {
    const int32_t whole = count & ~15;
    struct Sink {
        uint16_t* words;
        __attribute__((target("avx2"))) void operator()(int32_t x, __m256i sums) const {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + x), sums);
        }
    };
    EachWordSums(&bytes, taps, tapCount, whole, Sink{words});
    for (int32_t x = whole; x < count; ++x) words[x] = uint16_t(WordSum(&bytes, taps, tapCount, x));
}

void CoverScalesBase(const float* sums, double divisor, float* scales, int32_t count) {
    CoverScalesBody(sums, divisor, scales, count);
}

void CoverScales(const float* sums, double divisor, float* scales, int32_t count) {
    (UseAvx2() ? CoverScalesAvx2 : CoverScalesBase)(sums, divisor, scales, count);
}

inline int32_t Luma10(int32_t r, int32_t g, int32_t b) { return 30 * r + 59 * g + 11 * b; }

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The filtered sums of one row, composed with the source and blended into the result row.
// The sum divided by the divisor; a divisor of 1 (kUnit) divides nothing, with the same quotient.
template <bool kUnit>
inline __attribute__((always_inline)) double Divided(float sum, double divisor) {
    return kUnit ? double(sum) : double(sum) / divisor;
}

template <bool kUnit>
inline __attribute__((always_inline)) void ComposeBody(const Kernel& kernel, const float* __restrict sumR,
                                                       const float* __restrict sumG, const float* __restrict sumB,
                                                       const uint32_t* __restrict source, uint32_t* __restrict target,
                                                       int32_t width) {
    const double divisor = kernel.divisor;
    const int32_t keep = kernel.keep;
    const int32_t take = 255 - keep;
    for (int32_t x = 0; x < width; ++x) {
        // Held within ±10^6 so that the products and lumas below stay within Int32.
        const int32_t nR = int32_t(std::clamp(Divided<kUnit>(sumR[x], divisor), -1.0e6, 1.0e6));
        const int32_t nG = int32_t(std::clamp(Divided<kUnit>(sumG[x], divisor), -1.0e6, 1.0e6));
        const int32_t nB = int32_t(std::clamp(Divided<kUnit>(sumB[x], divisor), -1.0e6, 1.0e6));
        const uint32_t s = source[x];
        const int32_t sR = int32_t((s >> 16) & 0xFF), sG = int32_t((s >> 8) & 0xFF), sB = int32_t(s & 0xFF);
        int32_t r = nR, g = nG, b = nB;
        switch (kernel.mode) {
        case PictureFilter::Multiply:
            r = int32_t(double(sR * nR) / 255.0);
            g = int32_t(double(sG * nG) / 255.0);
            b = int32_t(double(sB * nB) / 255.0);
            break;
        case PictureFilter::LighterByLuma:
            if (!(Luma10(sR, sG, sB) < Luma10(nR, nG, nB))) r = sR, g = sG, b = sB;
            break;
        case PictureFilter::DarkerByLuma:
            if (!(Luma10(nR, nG, nB) < Luma10(sR, sG, sB))) r = sR, g = sG, b = sB;
            break;
        case PictureFilter::AbsoluteDifference:
            r = std::abs(sR - nR);
            g = std::abs(sG - nG);
            b = std::abs(sB - nB);
            break;
        case PictureFilter::Overwrite:
            break;
        default:
            r = sR, g = sG, b = sB;
            break;
        }
        r = (Clamp255(r) * take + sR * keep + 127) / 255;
        g = (Clamp255(g) * take + sG * keep + 127) / 255;
        b = (Clamp255(b) * take + sB * keep + 127) / 255;
        target[x] = (s & 0xFF000000u) | uint32_t(r << 16) | uint32_t(g << 8) | uint32_t(b);
    }
}

// A masked picture's sums of one row turned into its straight colours: the premultiplied sums
// divided and held to a byte, over the covered opacity (a byte, given as its scale 255 / cover, or
// -1 where it is 0), their quotient (the source colour where no opacity is covered) into three
// planes for ComposeBody.
template <bool kUnit>
inline __attribute__((always_inline)) void QuotientBody(const float* __restrict sumR, const float* __restrict sumG,
                                                        const float* __restrict sumB, const float* __restrict scales,
                                                        double divisor, const uint32_t* __restrict source,
                                                        float* __restrict planes, int32_t width) {
    const auto byte = [](float sum, double d) { return Clamp255(int32_t(std::clamp(Divided<kUnit>(sum, d), -1.0e6, 1.0e6))); };
    for (int32_t x = 0; x < width; ++x) {
        const float k = scales[x];
        const uint32_t s = source[x];
        if (k < 0.0f) {
            planes[x] = float((s >> 16) & 0xFF);
            planes[width + x] = float((s >> 8) & 0xFF);
            planes[2 * size_t(width) + x] = float(s & 0xFF);
            continue;
        }
        planes[x] = std::min(255.0f, float(byte(sumR[x], divisor)) * k);
        planes[width + x] = std::min(255.0f, float(byte(sumG[x], divisor)) * k);
        planes[2 * size_t(width) + x] = std::min(255.0f, float(byte(sumB[x], divisor)) * k);
    }
}

// ComposeBody (and for a masked picture QuotientBody before it) eight pixels at once, the same
// operations lane by lane, so the same bytes; the last pixels of a row go through the scalar
// bodies. x / 255 of the blend (at most 255 × 255 + 127) is ((x + 1) × 257) >> 16 for every such x,
// the high half of a 16-bit multiply.
//
// The sums' division: none for a divisor of 1; in float for a whole divisor of at most 2^24
// (floatDivides); in double otherwise, as the scalar bodies. For whole numbers s and d, |s| < 2^24
// (the sums of the float road) and 0 < |d| <= 2^24, the float quotient truncates as the exact one:
// rounding can only carry |s / d| up to the whole number n + 1 above it when the gap j / |d|
// (j = (n + 1) × |d| - |s|, a whole number of at least 1) is at most half a float step there, which
// is below (n + 1) × 2^-24; that needs j < (|s| + j) × 2^-24, so j < |s| / (2^24 - 1) <= 1.
enum Division : int32_t { kNoDivision = 0, kFloatDivision = 1, kDoubleDivision = 2 };
struct ComposeInput {
    const float* sumR;
    const float* sumG;
    const float* sumB;
    const float* scales;  // masked pictures only: a scale per pixel, or one for all (along 0)
    int32_t along;        // -1 where `scales` holds a scale per pixel, 0 where its first is every pixel's
    double divisor;          // of the sums
    Division division;
    const uint32_t* source;
    uint32_t* target;
    int32_t width;
};

// The sums divided, held within ±10^6 and truncated. Without a divisor the sums (whole numbers,
// or the quotients' planes, below 2^24 either way) are held and truncated as floats: the same
// values as through double.
template <Division kDivision>
__attribute__((target("avx2"))) inline __m256i Truncated8(__m256 sums, __m256 floatDivisor, __m256d divisor) {
    if (kDivision != kDoubleDivision) {
        const __m256 quotient = kDivision == kFloatDivision ? _mm256_div_ps(sums, floatDivisor) : sums;
        return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(quotient, _mm256_set1_ps(-1.0e6f)), _mm256_set1_ps(1.0e6f)));
    }
    const __m256d lowest = _mm256_set1_pd(-1.0e6), highest = _mm256_set1_pd(1.0e6);
    __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(sums)), hi = _mm256_cvtps_pd(_mm256_extractf128_ps(sums, 1));
    lo = _mm256_min_pd(_mm256_max_pd(_mm256_div_pd(lo, divisor), lowest), highest);
    hi = _mm256_min_pd(_mm256_max_pd(_mm256_div_pd(hi, divisor), lowest), highest);
    return _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
}

__attribute__((target("avx2"))) inline __m256i Clamp255x8(__m256i v) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

__attribute__((target("avx2"))) inline __m256i Luma10x8(__m256i r, __m256i g, __m256i b) {
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(r, _mm256_set1_epi32(30)), _mm256_mullo_epi32(g, _mm256_set1_epi32(59))),
                            _mm256_mullo_epi32(b, _mm256_set1_epi32(11)));
}

template <int32_t kMode, Division kDivision, bool kMasked>
__attribute__((target("avx2"))) void Compose8(const Kernel& kernel, const ComposeInput& in) {
    const __m256d divisor = _mm256_set1_pd(in.divisor), by255 = _mm256_set1_pd(255.0);
    const __m256 floatDivisor = _mm256_set1_ps(float(in.divisor));
    const __m256i take = _mm256_set1_epi32(255 - kernel.keep), keep = _mm256_set1_epi32(kernel.keep);
    // 127 to round, and 1 for the division's x + 1.
    const __m256i byte = _mm256_set1_epi32(0xFF), half128 = _mm256_set1_epi32(128), by257 = _mm256_set1_epi32(257);
    const __m256 top = _mm256_set1_ps(255.0f);
    const float* sums[3] = {in.sumR, in.sumG, in.sumB};
    const int32_t whole = in.width & ~7;
    // One scale for all that covers some opacity: no pixel takes its source colour.
    const bool allCovered = kMasked && in.along == 0 && in.scales[0] >= 0.0f;
    for (int32_t x = 0; x < whole; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.source + x));
        const __m256i src[3] = {_mm256_and_si256(_mm256_srli_epi32(s, 16), byte), _mm256_and_si256(_mm256_srli_epi32(s, 8), byte),
                                _mm256_and_si256(s, byte)};
        __m256i n[3];
        if constexpr (kMasked) {
            const __m256 k = _mm256_loadu_ps(in.scales + (x & in.along));
            for (int c = 0; c < 3; ++c) {
                // The sum divided and held to a byte, truncated; in float where it divides in float.
                const __m256 sum = _mm256_loadu_ps(sums[c] + x);
                __m256 q;
                if constexpr (kDivision == kDoubleDivision) {
                    q = _mm256_cvtepi32_ps(Clamp255x8(Truncated8<kDoubleDivision>(sum, floatDivisor, divisor)));
                } else {
                    const __m256 quotient = kDivision == kFloatDivision ? _mm256_div_ps(sum, floatDivisor) : sum;
                    q = _mm256_round_ps(_mm256_min_ps(_mm256_max_ps(quotient, _mm256_setzero_ps()), top),
                                        _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
                }
                n[c] = _mm256_cvttps_epi32(_mm256_min_ps(top, _mm256_mul_ps(q, k)));
            }
            if (!allCovered) {
                const __m256i none = _mm256_castps_si256(_mm256_cmp_ps(k, _mm256_setzero_ps(), _CMP_LT_OQ));
                if (!_mm256_testz_si256(none, none))
                    for (int c = 0; c < 3; ++c) n[c] = _mm256_blendv_epi8(n[c], src[c], none);
            }
        } else {
            for (int c = 0; c < 3; ++c) n[c] = Truncated8<kDivision>(_mm256_loadu_ps(sums[c] + x), floatDivisor, divisor);
        }
        __m256i out[3];
        if constexpr (kMode == PictureFilter::Multiply) {
            for (int c = 0; c < 3; ++c) {
                const __m256i product = _mm256_mullo_epi32(src[c], n[c]);
                const __m256d lo = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(product)), by255);
                const __m256d hi = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(product, 1)), by255);
                out[c] = _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
            }
        } else if constexpr (kMode == PictureFilter::LighterByLuma || kMode == PictureFilter::DarkerByLuma) {
            const __m256i ls = Luma10x8(src[0], src[1], src[2]), ln = Luma10x8(n[0], n[1], n[2]);
            // Lighter takes the filtered colour where the source's luma is below; darker where above.
            const __m256i filtered = kMode == PictureFilter::LighterByLuma ? _mm256_cmpgt_epi32(ln, ls) : _mm256_cmpgt_epi32(ls, ln);
            for (int c = 0; c < 3; ++c) out[c] = _mm256_blendv_epi8(src[c], n[c], filtered);
        } else if constexpr (kMode == PictureFilter::AbsoluteDifference) {
            for (int c = 0; c < 3; ++c) out[c] = _mm256_abs_epi32(_mm256_sub_epi32(src[c], n[c]));
        } else if constexpr (kMode == PictureFilter::Overwrite) {
            for (int c = 0; c < 3; ++c) out[c] = n[c];
        } else {
            for (int c = 0; c < 3; ++c) out[c] = src[c];
        }
        __m256i pixel = _mm256_and_si256(s, _mm256_set1_epi32(int32_t(0xFF000000u)));
        for (int c = 0; c < 3; ++c) {
            // A masked picture's colours are bytes in every mode already. The products are below
            // 2^16: 16-bit multiplies of the 32-bit lanes.
            const __m256i held = kMasked ? out[c] : Clamp255x8(out[c]);
            const __m256i mixed = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi16(held, take), _mm256_mullo_epi16(src[c], keep)), half128);
            const __m256i blended = _mm256_mulhi_epu16(mixed, by257);
            pixel = _mm256_or_si256(pixel, _mm256_slli_epi32(blended, 16 - 8 * c));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.target + x), pixel);
    }
}

template <Division kDivision, bool kMasked>
void Compose8ByMode(const Kernel& kernel, const ComposeInput& in) {
    switch (kernel.mode) {
    case PictureFilter::Overwrite: return Compose8<PictureFilter::Overwrite, kDivision, kMasked>(kernel, in);
    case PictureFilter::Multiply: return Compose8<PictureFilter::Multiply, kDivision, kMasked>(kernel, in);
    case PictureFilter::LighterByLuma: return Compose8<PictureFilter::LighterByLuma, kDivision, kMasked>(kernel, in);
    case PictureFilter::DarkerByLuma: return Compose8<PictureFilter::DarkerByLuma, kDivision, kMasked>(kernel, in);
    case PictureFilter::AbsoluteDifference: return Compose8<PictureFilter::AbsoluteDifference, kDivision, kMasked>(kernel, in);
    default: return Compose8<-1, kDivision, kMasked>(kernel, in);
    }
}

// The pixels Compose8 leaves (all of them without AVX2) through the scalar bodies.
template <bool kUnit>
void ComposeRest(const Kernel& kernel, const ComposeInput& in, int32_t from) {
    const int32_t rest = in.width - from;
    if (rest > 0)
        ComposeBody<kUnit>(kernel, in.sumR + from, in.sumG + from, in.sumB + from, in.source + from, in.target + from, rest);
}

template <bool kMasked>
void Compose8ByDivision(const Kernel& kernel, const ComposeInput& in) {
    switch (in.division) {
    case kNoDivision: return Compose8ByMode<kNoDivision, kMasked>(kernel, in);
    case kFloatDivision: return Compose8ByMode<kFloatDivision, kMasked>(kernel, in);
    default: return Compose8ByMode<kDoubleDivision, kMasked>(kernel, in);
    }
}

Division DivisionBy(double divisor, bool floatDivides) {
    return divisor == 1.0 ? kNoDivision : floatDivides ? kFloatDivision : kDoubleDivision;
}

void ComposeRow(const Kernel& kernel, const float* sumR, const float* sumG, const float* sumB, const uint32_t* source,
                uint32_t* target, int32_t width) {
    const bool unit = kernel.divisor == 1.0;
    const ComposeInput in{sumR, sumG, sumB, nullptr, 0, kernel.divisor, DivisionBy(kernel.divisor, kernel.floatDivides),
                          source, target, width};
    int32_t done = 0;
    if (UseAvx2()) {
        Compose8ByDivision<false>(kernel, in);
        done = width & ~7;
    }
    (unit ? ComposeRest<true> : ComposeRest<false>)(kernel, in, done);
}

// A masked picture's pixels (a row, or a stretch of one that starts at a multiple of eight): the
// sums (divided by `divisor`, in float when `floatDivides`) over the covered opacity, given as a
// scale per pixel (`scales`) or, without them, as `evenScale` for every pixel, composed by
// `kernel`'s mode and amount (its divisor is not used). `planes` holds 3 × width floats.
void ComposeMaskedRow(const Kernel& kernel, const float* sumR, const float* sumG, const float* sumB, const float* scales,
                      float evenScale, double divisor, bool floatDivides, const uint32_t* source, uint32_t* target,
                      int32_t width, float* planes) {
    const bool unit = divisor == 1.0;
    float even[8];
    std::fill(even, even + 8, evenScale);
    const ComposeInput in{sumR,    sumG, sumB, scales ? scales : even, scales ? -1 : 0, divisor, DivisionBy(divisor, floatDivides),
                          source, target, width};
    int32_t done = 0;
    if (UseAvx2()) {
        Compose8ByDivision<true>(kernel, in);
        done = width & ~7;
    }
    // The rest through the scalar bodies; with one scale for all, eight pixels at a time.
    while (done < width) {
        const int32_t rest = scales ? width - done : std::min(8, width - done);
        (unit ? QuotientBody<true> : QuotientBody<false>)(sumR + done, sumG + done, sumB + done, scales ? scales + done : even,
                                                          divisor, source + done, planes, rest);
        ComposeBody<true>(kernel, planes, planes + rest, planes + 2 * size_t(rest), source + done, target + done, rest);
        done += rest;
    }
}

// What one thread keeps between the rows of its band: the ring of unpacked (or, for a rank-one
// kernel, horizontally filtered) rows, for a masked picture with each row's opacity as it is and
// the opacity each block of its columns holds throughout. Kept per thread and refilled when a
// thread starts a piece that does not follow its last one.
struct BandCache {
    uint64_t run = 0;
    int32_t nextRow = -1;
    int32_t planeWidth = 0;
    std::vector<float> ring;       // size rows × 3 colour planes × planeWidth
    std::vector<uchar> opacity;    // size rows × planeWidth (masked)
    std::vector<float> opacityPlanes;  // size rows × planeWidth: the opacity as floats, filtered across when separable
    std::vector<uint16_t> opacityWords;  // size rows × width: the opacity filtered across in 16 bits (separable)
    std::vector<int32_t> opacityPlaneRow;  // the virtual row each slot of `opacityPlanes` or `opacityWords` holds
    std::vector<int16_t> blocks;   // size rows × blocks: the one opacity of a block's reach, else -1
    std::vector<float> scratch;    // the unpacked row's planes (separable), the sums, the quotients (masked)
    std::vector<float> scales;     // 255 / the covered opacity of each pixel of a row, -1 for none (masked)
    std::vector<float> blockScales;  // the scale of every pixel of a block, NaN where `scales` holds them
    std::vector<int16_t> evenBlocks;  // a row's blocks' one opacity across the rows its kernel reaches, else -1
    std::vector<const int16_t*> windowBlocks;  // the blocks and opacity of the rows a row's kernel reaches
    std::vector<const float*> windowOpacityPlanes;
    std::vector<int32_t> ringRow;
};

thread_local BandCache t_cache;

// A masked picture's run: the mask, and the kernel of the opacity (the weights' sizes, divided by
// their sum) filtered beside the premultiplied colours where the opacity varies.
struct MaskedInput {
    const QImage* mask = nullptr;
    const Kernel* opacity = nullptr;
};

class FilterRun {
public:
    FilterRun(const Kernel& kernel, const QImage& source, QImage& target, MaskedInput masked = {})
        : m_kernel(kernel), m_divided(kernel), m_source(source), m_targetRows(target), m_width(source.width()),
          m_height(source.height()), m_run(g_runNumber.fetch_add(1) + 1), m_masked(masked),
          m_blockCount((m_width + kBlock - 1) / kBlock) {
        m_divided.divisor = 1;
        for (int32_t cover = 0; cover < 256; ++cover) m_scales[size_t(cover)] = cover == 0 ? -1.0f : 255.0f / float(cover);
        if (masked.opacity) {
            const Kernel& sizes = *masked.opacity;
            double reach = 0;
            for (float w : sizes.taps) {
                m_anyWeight = m_anyWeight || w != 0.0f;
                reach += w;
            }
            // The 16-bit road (WordTap): across and down taps for a rank-one kernel, else all of them.
            if (reach <= 257 && UseAvx2()) {
                const int32_t size = sizes.size;
                for (int32_t k = 0; k < size; ++k)
                    for (int32_t l = 0; l < size; ++l) {
                        const float w = sizes.separable ? (k == 0 ? sizes.across[size_t(l)] : 0.0f) : sizes.taps[size_t(k * size + l)];
                        if (w != 0.0f) m_wordTaps.push_back(WordTap{k, l, int16_t(w)});
                    }
                if (sizes.separable)
                    for (int32_t k = 0; k < size; ++k)
                        if (sizes.down[size_t(k)] != 0.0f) m_downTaps.push_back(WordTap{k, 0, int16_t(sizes.down[size_t(k)])});
                if (m_wordTaps.empty()) m_wordTaps.push_back(WordTap{0, 0, 0});
            }
        }
    }

    void Rows(int32_t first, int32_t end) {
        if (!m_kernel.exactInFloat) return WholeRows(first, end);
        BandCache& c = t_cache;
        const int32_t size = m_kernel.size;
        const int32_t planeWidth = m_width + 2 * m_kernel.radius;
        const size_t planes = 3;
        if (c.run != m_run || c.nextRow != first) {
            c.run = m_run;
            c.planeWidth = planeWidth;
            c.ring.resize(size_t(size) * planes * size_t(planeWidth));
            c.scratch.resize(planes * size_t(planeWidth) + 3 * size_t(m_width) + 3 * size_t(m_width));
            c.ringRow.assign(size_t(size), INT32_MIN);
            if (m_masked.mask) {
                c.opacity.resize(size_t(size) * size_t(planeWidth));
                if (m_wordTaps.empty()) c.opacityPlanes.resize(size_t(size) * size_t(planeWidth));
                else if (m_kernel.separable) c.opacityWords.resize(size_t(size) * size_t(m_width));
                c.opacityPlaneRow.assign(size_t(size), INT32_MIN);
                c.blocks.resize(size_t(size) * size_t(m_blockCount));
                c.scales.resize(size_t(m_width));
                c.blockScales.resize(size_t(m_blockCount));
                c.evenBlocks.resize(size_t(m_blockCount));
            }
        }
        float* sums = c.scratch.data() + planes * size_t(planeWidth);
        float* quotients = sums + 3 * size_t(m_width);
        for (int32_t y = first; y < end; ++y) {
            for (int32_t k = 0; k < size; ++k) Fill(c, y + k - m_kernel.radius);
            for (int32_t ch = 0; ch < 3; ++ch) {
                float* acc = sums + size_t(ch) * size_t(m_width);
                ClearRow(acc, m_width);
                for (int32_t k = 0; k < size; ++k) {
                    const float* plane = Plane(c, y + k - m_kernel.radius, ch);
                    if (m_kernel.separable) {
                        const float w = m_kernel.down[size_t(k)];
                        if (w != 0.0f) AddTap(acc, plane, w, m_width);
                        continue;
                    }
                    for (int32_t l = 0; l < size; ++l) {
                        const float w = m_kernel.taps[size_t(k * size + l)];
                        if (w != 0.0f) AddTap(acc, plane + l, w, m_width);
                    }
                }
            }
            if (m_masked.mask) {
                Covers(c, y, quotients);
                ComposeMasked(c, y, sums, quotients);
                continue;
            }
            ComposeRow(m_kernel, sums, sums + m_width, sums + 2 * size_t(m_width), SourceRow(y), m_targetRows.Pixels(y),
                       m_width);
        }
        c.nextRow = end;
    }

private:
    const uint32_t* SourceRow(int32_t y) const {
        return reinterpret_cast<const uint32_t*>(m_source.constScanLine(std::clamp(y, 0, m_height - 1)));
    }

    // The ring slot of a virtual row (one that may lie beyond the edges; it holds the nearest row).
    size_t Slot(int32_t virtualRow) const {
        const int32_t size = m_kernel.size;
        return size_t(((virtualRow % size) + size) % size);
    }

    float* Plane(BandCache& c, int32_t virtualRow, int32_t plane) const {
        return c.ring.data() + (Slot(virtualRow) * 3 + size_t(plane)) * size_t(c.planeWidth);
    }

    uchar* Opacity(BandCache& c, int32_t virtualRow) const { return c.opacity.data() + Slot(virtualRow) * size_t(c.planeWidth); }

    // A row's opacity filtered across in 16 bits (a rank-one kernel on the 16-bit road).
    const uint16_t* OpacityWords(BandCache& c, int32_t virtualRow) const {
        const size_t slot = Slot(virtualRow);
        uint16_t* words = c.opacityWords.data() + slot * size_t(m_width);
        if (c.opacityPlaneRow[slot] == virtualRow) return words;
        c.opacityPlaneRow[slot] = virtualRow;
        FilterBytesAcross(Opacity(c, virtualRow), m_wordTaps.data(), int32_t(m_wordTaps.size()), words, m_width);
        return words;
    }

    // A row's opacity as floats (for a rank-one kernel filtered across with the weights' sizes, as
    // the colours are), made when a row's covers first need it.
    const float* OpacityPlane(BandCache& c, int32_t virtualRow) const {
        const size_t slot = Slot(virtualRow);
        float* plane = c.opacityPlanes.data() + slot * size_t(c.planeWidth);
        if (c.opacityPlaneRow[slot] == virtualRow) return plane;
        c.opacityPlaneRow[slot] = virtualRow;
        const uchar* bytes = Opacity(c, virtualRow);
        if (!m_kernel.separable) {
            ClearRow(plane, c.planeWidth);
            AddTapBytes(plane, bytes, 1.0f, c.planeWidth);
            return plane;
        }
        ClearRow(plane, m_width);
        for (int32_t l = 0; l < m_kernel.size; ++l) {
            const float w = m_masked.opacity->across[size_t(l)];
            if (w != 0.0f) AddTapBytes(plane, bytes + l, w, m_width);
        }
        return plane;
    }

    int16_t* Blocks(BandCache& c, int32_t virtualRow) const { return c.blocks.data() + Slot(virtualRow) * size_t(m_blockCount); }

    const uchar* MaskRow(int32_t y) const { return m_masked.mask->constScanLine(std::clamp(y, 0, m_height - 1)); }

    void UnpackRow(int32_t virtualRow, float* planes[3], uchar* opacity) const {
        if (m_masked.mask)
            return UnpackPremultiplied(SourceRow(virtualRow), MaskRow(virtualRow), m_width, m_kernel.radius, planes[0],
                                       planes[1], planes[2], opacity);
        Unpack(SourceRow(virtualRow), m_width, m_kernel.radius, planes[0], planes[1], planes[2]);
    }

    void Fill(BandCache& c, int32_t virtualRow) const {
        const size_t slot = Slot(virtualRow);
        if (c.ringRow[slot] == virtualRow) return;
        c.ringRow[slot] = virtualRow;
        float* out[3] = {Plane(c, virtualRow, 0), Plane(c, virtualRow, 1), Plane(c, virtualRow, 2)};
        uchar* opacity = m_masked.mask ? Opacity(c, virtualRow) : nullptr;
        if (!m_kernel.separable) {
            UnpackRow(virtualRow, out, opacity);
        } else {
            // The colours filtered across: unpacked into the scratch planes, then the horizontal
            // taps; the opacity unpacked into the ring as it is.
            float* unpacked = c.scratch.data();
            const size_t pw = size_t(c.planeWidth);
            float* planes[3] = {unpacked, unpacked + pw, unpacked + 2 * pw};
            UnpackRow(virtualRow, planes, opacity);
            for (int32_t ch = 0; ch < 3; ++ch) {
                ClearRow(out[ch], m_width);
                for (int32_t l = 0; l < m_kernel.size; ++l) {
                    const float w = m_kernel.across[size_t(l)];
                    if (w != 0.0f) AddTap(out[ch], planes[ch] + l, w, m_width);
                }
            }
        }
        if (m_masked.mask) MarkEvenBlocks(opacity, m_width, m_kernel.radius, Blocks(c, virtualRow), m_blockCount);
    }

    // Row y's pixels composed from its sums over the covered opacity (Covers), a stretch of blocks
    // at a time: blocks of one scale in a row with that scale for all their pixels, the others with
    // a scale per pixel. The stretches start at multiples of kBlock, so the same eight pixels go
    // through each step as when the row is composed at once: the same bytes.
    void ComposeMasked(BandCache& c, int32_t y, const float* sums, float* planes) const {
        const float* blockScales = c.blockScales.data();
        const uint32_t* source = SourceRow(y);
        uint32_t* target = m_targetRows.Pixels(y);
        for (int32_t b = 0; b < m_blockCount;) {
            const float k = blockScales[b];
            const bool even = !std::isnan(k);
            int32_t e = b + 1;
            while (e < m_blockCount && (even ? blockScales[e] == k : std::isnan(blockScales[e]))) ++e;
            const int32_t from = b * kBlock, count = std::min(m_width, e * kBlock) - from;
            ComposeMaskedRow(m_divided, sums + from, sums + m_width + from, sums + 2 * size_t(m_width) + from,
                             even ? nullptr : c.scales.data() + from, k, m_kernel.divisor, m_kernel.floatDivides, source + from,
                             target + from, count, planes);
            b = e;
        }
    }

    // The scale (QuotientBody) of the covered opacity of every pixel of row y, held to a byte: the
    // opacity itself in a block whose reach holds one opacity in every row, else the opacity filtered
    // with the weights' sizes and divided by their sum. `acc` holds a row of floats.
    void Covers(BandCache& c, int32_t y, float* acc) const {
        const int32_t size = m_kernel.size, r = m_kernel.radius;
        const Kernel& sizes = *m_masked.opacity;
        float* scales = c.scales.data();
        const auto scaleOf = [this](int32_t cover) { return m_scales[size_t(cover)]; };
        std::vector<const int16_t*>& rows = c.windowBlocks;
        rows.resize(size_t(size));
        for (int32_t k = 0; k < size; ++k) rows[k] = Blocks(c, y + k - r);
        // Each block's one opacity across the rows, else -1: row by row over all the blocks.
        int16_t* even = c.evenBlocks.data();
        std::copy(rows[0], rows[0] + m_blockCount, even);
        for (int32_t k = 1; k < size; ++k) {
            const int16_t* row = rows[k];
            for (int32_t b = 0; b < m_blockCount; ++b) even[b] = row[b] == even[b] ? even[b] : int16_t(-1);
        }
        // The other blocks a stretch at a time, from the rows' opacity planes.
        const std::vector<const float*>& planes = c.windowOpacityPlanes;
        bool planesMade = false;
        for (int32_t b = 0; b < m_blockCount;) {
            const auto isEven = [&](int32_t i) { return even[i] >= 0 && m_anyWeight; };
            if (isEven(b)) {
                c.blockScales[size_t(b)] = scaleOf(even[b]);
                ++b;
                continue;
            }
            int32_t e = b + 1;
            while (e < m_blockCount && !isEven(e)) ++e;
            std::fill(c.blockScales.begin() + b, c.blockScales.begin() + e, std::numeric_limits<float>::quiet_NaN());
            const int32_t from = b * kBlock, count = std::min(m_width, e * kBlock) - from;
            if (!m_wordTaps.empty()) {
                CoverWords(c, y, from, scales + from, count);
                b = e;
                continue;
            }
            if (!planesMade) {
                c.windowOpacityPlanes.resize(size_t(size));
                for (int32_t k = 0; k < size; ++k) c.windowOpacityPlanes[size_t(k)] = OpacityPlane(c, y + k - r);
                planesMade = true;
            }
            ClearRow(acc, count);
            for (int32_t k = 0; k < size; ++k) {
                if (m_kernel.separable) {
                    const float w = sizes.down[size_t(k)];
                    if (w != 0.0f) AddTap(acc, planes[size_t(k)] + from, w, count);
                    continue;
                }
                for (int32_t l = 0; l < size; ++l) {
                    const float w = sizes.taps[size_t(k * size + l)];
                    if (w != 0.0f) AddTap(acc, planes[size_t(k)] + from + l, w, count);
                }
            }
            CoverScales(acc, sizes.divisor, scales + from, count);
            b = e;
        }
    }

    // The scales of `count` pixels of row y from column `from` on the 16-bit road.
    void CoverWords(BandCache& c, int32_t y, int32_t from, float* scales, int32_t count) const {
        const int32_t size = m_kernel.size, r = m_kernel.radius;
        const double divisor = m_masked.opacity->divisor;
        if (m_kernel.separable) {
            const uint16_t* rows[PictureFilter::kMaxSize];
            for (int32_t k = 0; k < size; ++k) rows[k] = OpacityWords(c, y + k - r) + from;
            return CoverScalesOfWords(rows, m_downTaps.data(), int32_t(m_downTaps.size()), divisor, scales, count);
        }
        const uchar* rows[PictureFilter::kMaxSize];
        for (int32_t k = 0; k < size; ++k) rows[k] = Opacity(c, y + k - r) + from;
        CoverScalesOfWords(rows, m_wordTaps.data(), int32_t(m_wordTaps.size()), divisor, scales, count);
    }

    // Kernels whose sums could pass what floats hold exactly: 64-bit sums, one pixel at a time.
    void WholeRows(int32_t first, int32_t end) {
        const int32_t size = m_kernel.size, r = m_kernel.radius;
        std::vector<float> sums(3 * size_t(m_width));
        for (int32_t y = first; y < end; ++y) {
            for (int32_t x = 0; x < m_width; ++x) {
                int64_t sr = 0, sg = 0, sb = 0;
                for (int32_t k = 0; k < size; ++k) {
                    const uint32_t* row = SourceRow(y + k - r);
                    for (int32_t l = 0; l < size; ++l) {
                        const int64_t w = m_kernel.wholeTaps[size_t(k * size + l)];
                        if (w == 0) continue;
                        const uint32_t p = row[std::clamp(x + l - r, 0, m_width - 1)];
                        sr += w * int64_t((p >> 16) & 0xFF);
                        sg += w * int64_t((p >> 8) & 0xFF);
                        sb += w * int64_t(p & 0xFF);
                    }
                }
                // Divided here in double; the quotient is then exact in float after truncation
                // only when small, so it is passed on already divided (the divisor becomes 1).
                sums[size_t(x)] = float(std::clamp(std::trunc(double(sr) / m_kernel.divisor), -1.0e6, 1.0e6));
                sums[size_t(m_width + x)] = float(std::clamp(std::trunc(double(sg) / m_kernel.divisor), -1.0e6, 1.0e6));
                sums[size_t(2 * m_width + x)] = float(std::clamp(std::trunc(double(sb) / m_kernel.divisor), -1.0e6, 1.0e6));
            }
            ComposeRow(m_divided, sums.data(), sums.data() + m_width, sums.data() + 2 * size_t(m_width), SourceRow(y),
                       m_targetRows.Pixels(y), m_width);
        }
    }

    const Kernel& m_kernel;
    Kernel m_divided;  // the 64-bit loop divides itself
    const QImage& m_source;
    PicEditBands::Rows m_targetRows;
    int32_t m_width, m_height;
    uint64_t m_run;
    MaskedInput m_masked;
    int32_t m_blockCount;  // of kBlock columns (the last one may be narrower)
    std::array<float, 256> m_scales;  // of each covered opacity: 255 / it, -1 for 0 (QuotientBody)
    std::vector<WordTap> m_wordTaps;  // the opacity's taps for the 16-bit road (across ones when separable), else none
    std::vector<WordTap> m_downTaps;  // a rank-one kernel's down taps for the 16-bit road
    bool m_anyWeight = false;
};

}  // namespace

int32_t PictureFilter::SetThreadLimitForTesting(int32_t threads) { return g_threadLimit.exchange(std::max(0, threads)); }

namespace {

// The kernel of the opacity: the weights' sizes, divided by their sum, overwriting.
Kernel OpacityKernel(const Kernel& kernel, double reach) {
    Kernel sizes = kernel;
    sizes.mode = PictureFilter::Overwrite;
    sizes.keep = 0;
    for (float& w : sizes.taps) w = std::fabs(w);
    for (int64_t& w : sizes.wholeTaps) w = std::abs(w);
    for (float& w : sizes.across) w = std::fabs(w);
    for (float& w : sizes.down) w = std::fabs(w);
    sizes.divisor = std::max(reach, 1.0);
    sizes.floatDivides = false;
    return sizes;
}

// The colours premultiplied by the mask's opacity (a transparent neighbour adds no colour), and
// the opacity itself as grey, both opaque ARGB32 for the run.
void SplitByOpacity(const QImage& colours, const QImage& mask, QImage& premultiplied, QImage& opacity) {
    const int32_t width = colours.width();
    const PicEditBands::Rows p(premultiplied), o(opacity);
    PicEditBands::Run(
        colours.height(), 16, width,
        [&](int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y) {
                const auto* c = reinterpret_cast<const uint32_t*>(colours.constScanLine(y));
                const uchar* m = mask.constScanLine(y);
                uint32_t* pp = p.Pixels(y);
                uint32_t* op = o.Pixels(y);
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t a = 255u - m[x], px = c[x];
                    auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
                    pp[x] = 0xFF000000u | (mul((px >> 16) & 0xFF) << 16) | (mul((px >> 8) & 0xFF) << 8) | mul(px & 0xFF);
                    op[x] = 0xFF000000u | (a << 16) | (a << 8) | a;
                }
            }
        },
        nullptr, {});
}

}  // namespace

bool PictureFilter::AcceptFilterToPicture(Picture& picture) {
    if (m_size <= 0 || picture.IsNull() || picture.IsMask()) return false;
    QImage& image = picture.Image();
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int32_t width = image.width(), height = image.height();

    Kernel kernel;
    kernel.size = m_size;
    kernel.radius = (m_size - 1) / 2;
    kernel.taps.assign(m_table.begin(), m_table.end());
    kernel.wholeTaps.assign(m_table.begin(), m_table.end());
    double reach = 0;
    for (int32_t w : m_table) reach += std::abs(double(w));
    kernel.exactInFloat = reach * 255.0 < kExactFloatLimit;
    kernel.separable = kernel.exactInFloat && m_size > 1 && SplitRankOne(m_table, m_size, kernel.across, kernel.down);
    kernel.divisor = std::isfinite(Weight) && Weight != 0 ? Weight : 1.0;
    kernel.floatDivides =
        kernel.exactInFloat && std::trunc(kernel.divisor) == kernel.divisor && std::fabs(kernel.divisor) <= kExactFloatLimit;
    kernel.mode = PaintMode;
    const double amount = std::isfinite(Alpher) ? std::clamp(Alpher, 0.0, 1.0) : 0.0;
    kernel.keep = int32_t(amount * 255.0);

    std::shared_ptr<MPicture> layer = MPicMng::NewMPictureUnfilled(width, height);
    if (!layer || layer->IsNull()) return false;
    QImage& result = layer->Image();

    Progress.store(0);
    // One pass of the kernel over a source into a target, its progress within [from, to).
    const auto pass = [&](const Kernel& k, const QImage& source, QImage& target, int32_t from, int32_t to,
                          MaskedInput masked = {}) {
        FilterRun run(k, source, target, masked);
        if (g_threadLimit.load() == 1) {
            for (int32_t y = 0; y < height; ++y) {
                if (ShouldStop.load()) return false;
                Progress.store(from + int32_t(int64_t(y) * (to - from) / height));
                run.Rows(y, y + 1);
            }
            return true;
        }
        const auto work = [&run](int32_t first, int32_t end) { run.Rows(first, end); };
        PicEditBands::Progress progress;
        progress.report = [this](int32_t percent) { Progress.store(std::min(99, percent)); };
        progress.from = from;
        progress.to = to;
        return PicEditBands::Run(height, 1, width * int64_t(m_size) * m_size, work, &ShouldStop, progress);
    };

    const PicturePtr mask = picture.Mask(false);
    bool done = true;
    if (!mask || mask->IsNull()) {
        // The bands only read the source (constScanLine never detaches).
        done = pass(kernel, image, result, 0, 100);
    } else if (kernel.exactInFloat && mask->Image().size() == image.size() && mask->Image().format() == QImage::Format_Grayscale8) {
        // A transparent picture: the kernel mixes its colours by their opacity, so no transparent
        // neighbour darkens an edge, and its alpha stays as it is. The colours premultiplied and
        // the opacity are filtered alike (the opacity with the weights' sizes, for the opacity the
        // taps cover), and their quotient is composed with the picture by the paint mode. One
        // pass: each row is premultiplied as it is read, its opacity filtered as a fourth channel.
        const Kernel sizes = OpacityKernel(kernel, reach);
        done = pass(kernel, image, result, 0, 100, MaskedInput{&mask->Image(), &sizes});
    } else {
        // The same in separate passes, for kernels whose sums need 64 bits.
        std::shared_ptr<MPicture> premultiplied = MPicMng::NewMPictureUnfilled(width, height);
        std::shared_ptr<MPicture> opacity = MPicMng::NewMPictureUnfilled(width, height);
        std::shared_ptr<MPicture> covered = MPicMng::NewMPictureUnfilled(width, height);
        if (!premultiplied || !opacity || !covered || premultiplied->IsNull() || opacity->IsNull() || covered->IsNull())
            return false;
        SplitByOpacity(image, mask->Image(), premultiplied->Image(), opacity->Image());
        Kernel plain = kernel;
        plain.mode = Overwrite;
        plain.keep = 0;
        const Kernel sizes = OpacityKernel(kernel, reach);
        done = pass(plain, premultiplied->Image(), result, 0, 45) && pass(sizes, opacity->Image(), covered->Image(), 45, 90);
        if (done) {
            Kernel compose = kernel;
            compose.divisor = 1;
            const QImage& sums = result;
            const QImage& cover = covered->Image();
            QImage& out = premultiplied->Image();  // its premultiplied colours are used up
            const PicEditBands::Rows target(out);
            PicEditBands::Run(
                height, 4, width,
                [&](int32_t first, int32_t end) {
                    std::vector<float> planes(3 * size_t(width));
                    for (int32_t y = first; y < end; ++y) {
                        const auto* n = reinterpret_cast<const uint32_t*>(sums.constScanLine(y));
                        const auto* a = reinterpret_cast<const uint32_t*>(cover.constScanLine(y));
                        const auto* s = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
                        for (int32_t x = 0; x < width; ++x) {
                            const float k = (a[x] & 0xFF) ? 255.0f / float(a[x] & 0xFF) : 0.0f;
                            const bool none = (a[x] & 0xFF) == 0;
                            planes[size_t(x)] = none ? float((s[x] >> 16) & 0xFF) : std::min(255.0f, float((n[x] >> 16) & 0xFF) * k);
                            planes[size_t(width + x)] = none ? float((s[x] >> 8) & 0xFF) : std::min(255.0f, float((n[x] >> 8) & 0xFF) * k);
                            planes[size_t(2 * width + x)] = none ? float(s[x] & 0xFF) : std::min(255.0f, float(n[x] & 0xFF) * k);
                        }
                        ComposeRow(compose, planes.data(), planes.data() + width, planes.data() + 2 * size_t(width), s,
                                   target.Pixels(y), width);
                    }
                },
                nullptr, {});
            layer.swap(premultiplied);
        }
    }
    if (!done) {
        ShouldStop.store(false);
        return false;
    }
    // Every row is done: only now does the picture change.
    const QImage& finished = layer->Image();
    PicEditBands::Rows target(image);
    const auto copy = [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) std::memcpy(target.Line(y), finished.constScanLine(y), size_t(width) * 4);
    };
    PicEditBands::Run(height, 16, width, copy, nullptr, PicEditBands::Progress{});
    return true;
}
