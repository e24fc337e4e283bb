#include "picedit/PicEditGeometry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picedit/PicEditBands.h"
#include "picedit/PicEditDeep.h"
#include "picedit/PicEditVectorLanes.h"
#include "tasks/MPicMng.h"

namespace PicEditGeometry {
namespace {

using PicEditServices::Control;

// The quarter turn walks down every source row for each strip of destination rows (source
// columns); each visit of a row costs about the same whatever its length, so strips are wide:
// 64 columns of 4 bytes for the pixels, and 512 of the mask's single bytes, each strip a piece of
// the bands of its own (the mask's rows may lie on small pages, where fewer and longer visits of
// the source rows also save page-table walks).
constexpr int32_t kTurnStrip = 64;
constexpr int32_t kMaskTurnStrip = 512;

PicEditBands::Progress Pass(const Control& control, int32_t from, int32_t to) { return {control.progress, from, to}; }

inline const uint32_t* Row(const QImage& image, int32_t y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y)); }

// ---- Flips.

std::atomic<bool> g_vectorPaths{true};

inline bool VectorPaths() { return g_vectorPaths.load(std::memory_order_relaxed); }

#if defined(__SSE2__)
// The lanes of the element type in 16 bytes, in reverse order.
template <typename T>
__m128i ReverseLanes(__m128i v);
template <>
inline __m128i ReverseLanes<uint32_t>(__m128i v) {
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
}
template <>
inline __m128i ReverseLanes<uint8_t>(__m128i v) {
    // The two halves swapped, the four 16-bit words of each reversed, the two bytes of each.
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

// dst[x] = src[n - 1 - x] for the pixels or the mask levels of a row; the two rows do not overlap.
template <typename T>
void ReverseInto(T* dst, const T* src, int32_t n) {
    int32_t x = 0;
#if defined(__SSE2__)
    constexpr int32_t kLanes = 16 / sizeof(T);
    if (VectorPaths())
        for (; x + kLanes <= n; x += kLanes) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - kLanes - x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), ReverseLanes<T>(v));
        }
#endif
    for (; x < n; ++x) dst[x] = src[n - 1 - x];
}

template <typename T>
void ReverseInPlace(T* row, int32_t n) {
    int32_t lo = 0, hi = n;  // [lo, hi) still to reverse
#if defined(__SSE2__)
    constexpr int32_t kLanes = 16 / sizeof(T);
    if (VectorPaths())
        while (hi - lo >= 2 * kLanes) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + lo));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + hi - kLanes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + lo), ReverseLanes<T>(b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + hi - kLanes), ReverseLanes<T>(a));
            lo += kLanes;
            hi -= kLanes;
        }
#endif
    std::reverse(row + lo, row + hi);
}

// The masks last found to be of one level, by their cache keys, and the level: a mask that a step
// shares with its result (a flip's, whose levels stay as they were) is then not read again to
// learn what is known. A key stands for the very contents of a picture: any write to the mask
// changes it.
class OneLevelRecord {
public:
    // The level of a mask found to be of one level, or -1.
    static int32_t Level(const QImage& mask) {
        if (mask.isNull()) return -1;
        const qint64 key = mask.cacheKey();
        Store& s = TheStore();
        const std::lock_guard<std::mutex> lock(s.mutex);
        for (const Entry& e : s.entries)
            if (e.level >= 0 && e.key == key) return e.level;
        return -1;
    }

    static void Remember(const QImage& mask, int32_t level) {
        if (mask.isNull()) return;
        Store& s = TheStore();
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.entries[s.next] = Entry{mask.cacheKey(), level};
        s.next = (s.next + 1) % s.entries.size();
    }

private:
    struct Entry {
        qint64 key;
        int32_t level;
    };
    struct Store {
        Store() { entries.fill(Entry{0, -1}); }
        std::mutex mutex;
        std::array<Entry, 8> entries;
        size_t next = 0;
    };
    static Store& TheStore() {
        static Store store;
        return store;
    }
};

// Whether every level of a mask is the same: known from the record, or rows compared on every
// core, the look ending at the first row that differs (a mask found so is recorded).
bool OneLevel(const QImage& mask) {
    const int32_t w = mask.width(), h = mask.height();
    if (w < 1 || h < 1) return true;
    if (OneLevelRecord::Level(mask) >= 0) return true;
    const int32_t level = mask.constScanLine(0)[0];
    std::atomic<bool> differs{false};
    const auto look = [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y)
            if (PicEditVectorLanes::OneLevelOf(mask.constScanLine(y), w) != level) {
                differs.store(true, std::memory_order_relaxed);
                return;
            }
    };
    // The differing flag doubles as the bands' cancel flag: the other bands stop at their next piece.
    if (!PicEditBands::Run(h, 64, w, look, &differs, PicEditBands::Progress()) || differs.load()) return false;
    OneLevelRecord::Remember(mask, level);
    return true;
}

// The new picture of a result, with a mask when the source has one (both unfilled: every pixel
// and every level is written).
PicturePtr NewResult(int32_t width, int32_t height, bool withMask) { return MPicMng::NewMPictureUnfilled(width, height, withMask); }

// ---- Quarter turns.

// The levels of a one-level mask of W x H turned: H x W of that level. Where the mask's rows are
// whole words with no bytes between them (both sides multiples of 4), its bytes read as the
// turned rows as they are: the turned mask only reads them, its own copy made on the first write
// (and the mask's, if it is written first, as it is shared); otherwise a new mask filled with the
// level, in bands.
QImage TurnedOneLevel(const QImage& mask) {
    const int32_t W = mask.width(), H = mask.height();
    if (W % 4 == 0 && H % 4 == 0 && mask.bytesPerLine() == W) {
        auto* kept = new QImage(mask);
        QImage turned(mask.constBits(), H, W, H, QImage::Format_Grayscale8, [](void* info) { delete static_cast<QImage*>(info); }, kept);
        if (!turned.isNull()) return turned;
        delete kept;
    }
    QImage turned(H, W, QImage::Format_Grayscale8);
    if (turned.isNull()) return turned;
    const uchar level = mask.constScanLine(0)[0];
    const PicEditBands::Rows rows(turned);
    PicEditBands::Run(W, 64, H, [&](int32_t y0, int32_t y1) { std::memset(rows.Line(y0), level, size_t(y1 - y0) * size_t(rows.stride)); }, nullptr, {});
    return turned;
}

#if defined(__SSE2__)
inline void Transpose4(__m128i& a0, __m128i& a1, __m128i& a2, __m128i& a3) {
    const __m128i t0 = _mm_unpacklo_epi32(a0, a1);
    const __m128i t1 = _mm_unpacklo_epi32(a2, a3);
    const __m128i t2 = _mm_unpackhi_epi32(a0, a1);
    const __m128i t3 = _mm_unpackhi_epi32(a2, a3);
    a0 = _mm_unpacklo_epi64(t0, t1);
    a1 = _mm_unpackhi_epi64(t0, t1);
    a2 = _mm_unpacklo_epi64(t2, t3);
    a3 = _mm_unpackhi_epi64(t2, t3);
}
#endif

// Destination rows [y0, y1) of a quarter turn of 32-bit pixels. The source is W x H, the
// destination H x W. Counter-clockwise: dst(x, y) = src(W - 1 - y, x); clockwise:
// dst(x, y) = src(y, H - 1 - x).
void TurnStrip32(const uint8_t* srcBits, qsizetype srcStride, int32_t W, int32_t H, uint8_t* dstBits,
                 qsizetype dstStride, bool clockwise, int32_t y0, int32_t y1) {
    auto src = [&](int32_t x, int32_t y) { return reinterpret_cast<const uint32_t*>(srcBits + qsizetype(y) * srcStride) + x; };
    auto dst = [&](int32_t y) { return reinterpret_cast<uint32_t*>(dstBits + qsizetype(y) * dstStride); };
    const int32_t n = y1 - y0;
    int32_t xb = 0;  // destination columns done by whole 4 x 4 blocks
#if defined(__SSE2__)
    const int32_t blocked = VectorPaths() ? H : 0;
    for (; xb + 4 <= blocked; xb += 4) {
        int32_t k = 0;
        for (; k + 4 <= n; k += 4) {
            if (clockwise) {
                // Destination rows y0+k.. are source columns c..c+3; destination columns xb..xb+3
                // are source rows H-1-xb down to H-4-xb.
                const int32_t c = y0 + k, r = H - 4 - xb;
                __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r)));
                __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r + 1)));
                __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r + 2)));
                __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r + 3)));
                Transpose4(a0, a1, a2, a3);
                constexpr int kReverse = _MM_SHUFFLE(0, 1, 2, 3);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(c) + xb), _mm_shuffle_epi32(a0, kReverse));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(c + 1) + xb), _mm_shuffle_epi32(a1, kReverse));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(c + 2) + xb), _mm_shuffle_epi32(a2, kReverse));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(c + 3) + xb), _mm_shuffle_epi32(a3, kReverse));
            } else {
                // Destination rows y0+k..y0+k+3 are source columns W-1-(y0+k) down to c; the
                // destination columns xb.. are source rows xb..
                const int32_t c = W - 4 - (y0 + k), r = xb;
                __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r)));
                __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r + 1)));
                __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r + 2)));
                __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, r + 3)));
                Transpose4(a0, a1, a2, a3);
                // a_j is source column c + j: destination row W - 1 - c - j.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(W - 1 - c) + xb), a0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(W - 2 - c) + xb), a1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(W - 3 - c) + xb), a2);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(W - 4 - c) + xb), a3);
            }
        }
        for (; k < n; ++k) {
            const int32_t y = y0 + k;
            uint32_t* d = dst(y);
            for (int32_t x = xb; x < xb + 4; ++x) d[x] = clockwise ? *src(y, H - 1 - x) : *src(W - 1 - y, x);
        }
    }
#endif
    for (int32_t y = y0; y < y1; ++y) {
        uint32_t* d = dst(y);
        for (int32_t x = xb; x < H; ++x) d[x] = clockwise ? *src(y, H - 1 - x) : *src(W - 1 - y, x);
    }
}

#if defined(__SSE2__)
// The 16 x 16 bytes r[0..15] transposed in place: byte j of row i becomes byte i of row j. Each
// round interleaves row k with row k + 8 into rows 2k and 2k + 1, which turns the 8 bits of a
// byte's place (4 of the row, 4 of the column) one bit to the left; four rounds swap the halves.
inline void Transpose16(__m128i* r) {
    for (int round = 0; round < 4; ++round) {
        __m128i t[16];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            t[2 * k] = _mm_unpacklo_epi8(r[k], r[k + 8]);
            t[2 * k + 1] = _mm_unpackhi_epi8(r[k], r[k + 8]);
        }
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) r[k] = t[k];
    }
}
#endif

#if defined(__x86_64__)
bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Transpose16 of the 16 rows of 16 bytes at s, s + step, ... into the rows d, d + dstep, ...:
// rows i and i + 8 share a register (its two halves), three rounds of interleaving within the
// halves leave in each register two columns of the 8 rows of each half, and a swap of the two
// middle quarters makes them two whole rows of the result.
__attribute__((target("avx2"))) void TransposeBlock16Avx2(const uint8_t* s, qsizetype step, uint8_t* d, qsizetype dstep) {
    __m256i a[8];
    for (int i = 0; i < 8; ++i)
        a[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * step))),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + (i + 8) * step)), 1);
    __m256i u[8], v[8];
    for (int i = 0; i < 4; ++i) {
        u[2 * i] = _mm256_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        u[2 * i + 1] = _mm256_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
    // v[0..3]: columns 0-3, 4-7, 8-11, 12-15 of rows 0-3; v[4..7] the same of rows 4-7.
    for (int h = 0; h < 2; ++h) {
        v[4 * h] = _mm256_unpacklo_epi16(u[4 * h], u[4 * h + 2]);
        v[4 * h + 1] = _mm256_unpackhi_epi16(u[4 * h], u[4 * h + 2]);
        v[4 * h + 2] = _mm256_unpacklo_epi16(u[4 * h + 1], u[4 * h + 3]);
        v[4 * h + 3] = _mm256_unpackhi_epi16(u[4 * h + 1], u[4 * h + 3]);
    }
    for (int q = 0; q < 4; ++q) {
        // Columns 4q .. 4q + 3: two registers of two columns each.
        const __m256i lo = _mm256_permute4x64_epi64(_mm256_unpacklo_epi32(v[q], v[q + 4]), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i hi = _mm256_permute4x64_epi64(_mm256_unpackhi_epi32(v[q], v[q + 4]), _MM_SHUFFLE(3, 1, 2, 0));
        uint8_t* row = d + qsizetype(4 * q) * dstep;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm256_castsi256_si128(lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + dstep), _mm256_extracti128_si256(lo, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * dstep), _mm256_castsi256_si128(hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 3 * dstep), _mm256_extracti128_si256(hi, 1));
    }
}
#endif

// The same for the 8-bit levels of a mask: destination rows [y0, y1), from a W x H source.
// Blocks of 16 x 16 levels are transposed whole, the destination columns outermost, so that each
// source row is read in one run of the strip's width.
void TurnStrip8(const uint8_t* srcBits, qsizetype srcStride, int32_t W, int32_t H, uint8_t* dstBits,
                qsizetype dstStride, bool clockwise, int32_t y0, int32_t y1) {
    auto src = [&](int32_t x, int32_t y) { return srcBits + qsizetype(y) * srcStride + x; };
    auto dst = [&](int32_t y) { return dstBits + qsizetype(y) * dstStride; };
    auto level = [&](int32_t x, int32_t y) { return clockwise ? *src(y, H - 1 - x) : *src(W - 1 - y, x); };
    const int32_t n = y1 - y0;
    int32_t whole = 0;  // destination rows y0 .. y0 + whole are done by 16 x 16 blocks
#if defined(__SSE2__)
    if (VectorPaths()) {
#if defined(__x86_64__)
        const bool avx2 = HasAvx2();
#endif
        whole = n / 16 * 16;
        int32_t xb = 0;
        for (; xb + 16 <= H; xb += 16)
            for (int32_t k = 0; k < whole; k += 16) {
#if defined(__x86_64__)
                if (avx2) {
                    if (clockwise)
                        TransposeBlock16Avx2(src(y0 + k, H - 1 - xb), -srcStride, dst(y0 + k) + xb, dstStride);
                    else
                        TransposeBlock16Avx2(src(W - 16 - (y0 + k), xb), srcStride, dst(y0 + k + 15) + xb, -dstStride);
                    continue;
                }
#endif
                __m128i r[16];
                if (clockwise) {
                    // Destination rows y0+k.. are source columns c..c+15; destination columns
                    // xb..xb+15 are source rows H-1-xb down to H-16-xb.
                    const int32_t c = y0 + k;
                    for (int i = 0; i < 16; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, H - 1 - xb - i)));
                    Transpose16(r);
                    for (int j = 0; j < 16; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(c + j) + xb), r[j]);
                } else {
                    // Source column c + j is destination row W - 1 - c - j; destination columns
                    // xb.. are source rows xb..
                    const int32_t c = W - 16 - (y0 + k);
                    for (int i = 0; i < 16; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src(c, xb + i)));
                    Transpose16(r);
                    for (int j = 0; j < 16; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst(W - 1 - c - j) + xb), r[j]);
                }
            }
        for (int32_t y = y0; y < y0 + whole; ++y) {
            uint8_t* d = dst(y);
            for (int32_t x = xb; x < H; ++x) d[x] = level(x, y);
        }
    }
#endif
    for (int32_t y = y0 + whole; y < y1; ++y) {
        uint8_t* d = dst(y);
        for (int32_t x = 0; x < H; ++x) d[x] = level(x, y);
    }
}

// ---- The turn by an angle.

constexpr double kOne = 4294967296.0;  // positions in 32.32 fixed point
// The turn's pieces: rows per piece, and the columns of a tile across them.
constexpr int32_t kTurnRows = 16;
constexpr int64_t kTurnTile = 256;
constexpr int64_t kUnit = int64_t(1) << 32;

inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The columns X of [0, n) whose position f0 + X * step lies in the whole pixels lo..hi (that is,
// lo * 2^32 <= position < (hi + 1) * 2^32), as [first, end). Exact: the positions are integers.
std::pair<int64_t, int64_t> Span(int64_t f0, int64_t step, int64_t lo, int64_t hi, int64_t n) {
    if (lo > hi) return {0, 0};
    const int64_t a = lo * kUnit - f0;        // X * step >= a
    const int64_t b = (hi + 1) * kUnit - f0;  // X * step < b
    int64_t first = 0, end = n;
    if (step == 0) {
        if (!(0 >= a && 0 < b)) return {0, 0};
    } else if (step > 0) {
        first = -FloorDiv(-a, step);      // ceil(a / step)
        end = -FloorDiv(-b, step);        // X < ceil(b / step)
    } else {
        first = FloorDiv(b, step) + 1;    // X > b / step
        end = FloorDiv(a, step) + 1;      // X <= a / step
    }
    first = std::clamp<int64_t>(first, 0, n);
    end = std::clamp<int64_t>(end, first, n);
    return {first, end};
}

inline std::pair<int64_t, int64_t> Both(std::pair<int64_t, int64_t> a, std::pair<int64_t, int64_t> b) {
    const int64_t first = std::max(a.first, b.first);
    return {first, std::max(first, std::min(a.second, b.second))};
}

// a + (b - a) * w / 256 per channel, w from 0 to 255 (0 gives a exactly), two channels at a time.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = ((((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu);
    const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u);
    return rb | ag;
}

inline uint32_t Bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx, uint32_t fy) {
    return Lerp(Lerp(tl, tr, fx), Lerp(bl, br, fx), fy);
}

struct TurnPlan {
    const uint8_t* src = nullptr;  // the source's 32-bit pixels
    qsizetype srcStride = 0;
    // A masked source's levels: its pixels are premultiplied by their opacity (255 - level), so
    // the blend weighs each colour by how much of it shows (the edge taps as they are read, the
    // inside ones a tile at a time, TileTaps).
    const uint8_t* mask = nullptr;
    qsizetype maskStride = 0;
    int32_t W = 0, H = 0;
    int32_t DW = 0, DH = 0;
    uint32_t background = 0;  // premultiplied, opaque
    // Position (in source pixels, pixel centres on whole numbers) of destination (0, 0), and its
    // change per destination column (c, s) and per row (-s, c).
    double kx = 0, ky = 0, c = 1, s = 0;
};

// A masked source's pixel premultiplied by its opacity.
inline uint32_t Premultiplied(uint32_t colour, uint8_t level) {
    return qPremultiply((colour & 0x00FFFFFFu) | (uint32_t(255 - level) << 24));
}

// The source pixel (x, y), inside the source, as the blend takes it.
template <bool kMasked>
inline uint32_t SourceTap(const TurnPlan& p, qsizetype x, qsizetype y) {
    const uint32_t colour = reinterpret_cast<const uint32_t*>(p.src + y * p.srcStride)[x];
    if constexpr (kMasked)
        return Premultiplied(colour, p.mask[y * p.maskStride + x]);
    else
        return colour;
}

#if defined(__SSE2__)
// Lanes 0..3 and 4..7 hold two pixels' channels, w their weights (256 - f and f, four lanes
// each): the Lerp of the two in lanes 0..3.
inline __m128i LerpLanes(__m128i pair, __m128i w) {
    const __m128i t = _mm_mullo_epi16(pair, w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_si128(t, 8)), _mm_set1_epi16(0x80)), 8);
}

// The inside columns [first, end) of a destination row (every tap in the source, taken as it is:
// a masked source's are premultiplied first, TileTaps below): the Bilinear above, four channels
// of a pixel side by side in 16-bit lanes; the same sums, so the same bytes.
void InsideSse2(const TurnPlan& p, uint32_t* out, int64_t first, int64_t end, int64_t fx, int64_t fy, int64_t sx, int64_t sy) {
    const __m128i zero = _mm_setzero_si128();
    const qsizetype stride = p.srcStride;
    for (int64_t X = first; X < end; ++X, fx += sx, fy += sy) {
        const qsizetype x = qsizetype(fx >> 32), y = qsizetype(fy >> 32);
        const uint8_t* at = p.src + y * stride + x * 4;
        const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
        const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + stride)), zero);
        const uint32_t wx = uint32_t(fx) >> 24, wy = uint32_t(fy) >> 24;
        // Lanes 256 - wx, wx, 256 - wy, wy, each doubled, then each four times.
        __m128i w = _mm_set_epi32(0, 0, int32_t((256 - wy) | (wy << 16)), int32_t((256 - wx) | (wx << 16)));
        w = _mm_unpacklo_epi16(w, w);
        const __m128i across = _mm_unpacklo_epi32(w, w), down = _mm_unpackhi_epi32(w, w);
        const __m128i rows = _mm_unpacklo_epi64(LerpLanes(top, across), LerpLanes(bottom, across));
        const __m128i blended = LerpLanes(rows, down);
        out[X] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(blended, blended)));
    }
}
#endif

#if defined(__x86_64__)

// Per 16-bit lane the qPremultiply rounding of v * a; and LerpLanes above in each 128-bit half
// of 256 bits.
__attribute__((target("avx2"))) inline __m256i PremultiplyLanes256(__m256i v, __m256i a) {
    const __m256i t = _mm256_mullo_epi16(v, a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

__attribute__((target("avx2"))) inline __m256i LerpLanes256(__m256i pair, __m256i w) {
    const __m256i t = _mm256_mullo_epi16(pair, w);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_si256(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// InsideSse2 for two destination pixels a step, one in each 128-bit half (the same lanes and
// sums, so the same bytes); answers the column it stopped at (an odd last one is left).
__attribute__((target("avx2"))) int64_t InsideAvx2(const TurnPlan& p, uint32_t* out, int64_t first, int64_t end,
                                                    int64_t& fx, int64_t& fy, int64_t sx, int64_t sy) {
    const __m256i halves = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    const qsizetype stride = p.srcStride;
    int64_t X = first;
    for (; X + 2 <= end; X += 2, fx += 2 * sx, fy += 2 * sy) {
        const int64_t fx1 = fx + sx, fy1 = fy + sy;
        const qsizetype x0 = qsizetype(fx >> 32), y0 = qsizetype(fy >> 32);
        const qsizetype x1 = qsizetype(fx1 >> 32), y1 = qsizetype(fy1 >> 32);
        const uint8_t* at0 = p.src + y0 * stride + x0 * 4;
        const uint8_t* at1 = p.src + y1 * stride + x1 * 4;
        // Top taps (left and right) of both pixels, and their bottom taps, in 16-bit lanes.
        const __m256i top = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at0)),
                                                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at1))));
        const __m256i bottom = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at0 + stride)),
                                                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at1 + stride))));
        const uint32_t wx0 = uint32_t(fx) >> 24, wy0 = uint32_t(fy) >> 24;
        const uint32_t wx1 = uint32_t(fx1) >> 24, wy1 = uint32_t(fy1) >> 24;
        __m256i w = _mm256_setr_epi32(int32_t((256 - wx0) | (wx0 << 16)), int32_t((256 - wy0) | (wy0 << 16)), 0, 0,
                                      int32_t((256 - wx1) | (wx1 << 16)), int32_t((256 - wy1) | (wy1 << 16)), 0, 0);
        w = _mm256_unpacklo_epi16(w, w);
        const __m256i across = _mm256_unpacklo_epi32(w, w), down = _mm256_unpackhi_epi32(w, w);
        const __m256i rows = _mm256_unpacklo_epi64(LerpLanes256(top, across), LerpLanes256(bottom, across));
        const __m256i blended = LerpLanes256(rows, down);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(blended, blended), halves);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + X), _mm256_castsi256_si128(bytes));
    }
    return X;
}
#endif

// Where the four taps of a destination row's columns fall: the row's start and step in 32.32
// fixed point, the columns whose taps touch the source at all and those whose taps all lie inside.
struct RowSpans {
    int64_t fx0 = 0, fy0 = 0, sx = 0, sy = 0;
    std::pair<int64_t, int64_t> touch, inner;
};

RowSpans SpansOf(const TurnPlan& p, int32_t Y) {
    RowSpans r;
    r.fx0 = std::llround((p.kx - p.s * Y) * kOne);
    r.fy0 = std::llround((p.ky + p.c * Y) * kOne);
    r.sx = std::llround(p.c * kOne);
    r.sy = std::llround(p.s * kOne);
    const int64_t n = p.DW;
    r.touch = Both(Span(r.fx0, r.sx, -1, p.W - 1, n), Span(r.fy0, r.sy, -1, p.H - 1, n));
    r.inner = Both(Span(r.fx0, r.sx, 0, p.W - 2, n), Span(r.fy0, r.sy, 0, p.H - 2, n));
    if (r.inner.first >= r.inner.second) r.inner = {r.touch.second, r.touch.second};  // none: edges only
    return r;
}

// The columns [a, b) of one destination row of the turn (premultiplied where the source is
// masked): the background where no tap touches the source, the blend with the background at the
// edges, the blend of four source pixels inside.
// The inside columns read their taps as they are through `in`: the plan itself, or for a masked
// source (kMasked) a plan over the tile's premultiplied taps (TileTaps below).
template <bool kMasked>
void TurnColumns(const TurnPlan& p, const TurnPlan& in, const RowSpans& r, uint32_t* out, int64_t a, int64_t b) {
    const uint32_t bg = p.background;
    auto tap = [&p, bg](int64_t x, int64_t y) -> uint32_t {
        if (x < 0 || y < 0 || x >= p.W || y >= p.H) return bg;
        return SourceTap<kMasked>(p, qsizetype(x), qsizetype(y));
    };
    auto edges = [&](int64_t from, int64_t to) {
        for (int64_t X = std::max(a, from); X < std::min(b, to); ++X) {
            const int64_t fx = r.fx0 + X * r.sx, fy = r.fy0 + X * r.sy;
            const int64_t x0 = fx >> 32, y0 = fy >> 32;
            const uint32_t wx = uint32_t(fx) >> 24, wy = uint32_t(fy) >> 24;
            out[X] = Bilinear(tap(x0, y0), tap(x0 + 1, y0), tap(x0, y0 + 1), tap(x0 + 1, y0 + 1), wx, wy);
        }
    };
    auto fill = [&](int64_t from, int64_t to) {
        if (std::max(a, from) < std::min(b, to)) std::fill(out + std::max(a, from), out + std::min(b, to), bg);
    };
    fill(0, r.touch.first);
    edges(r.touch.first, r.inner.first);
    const int64_t first = std::max(a, r.inner.first), end = std::min(b, r.inner.second);
    if (first < end) {
        int64_t fx = r.fx0 + first * r.sx, fy = r.fy0 + first * r.sy;
#if defined(__SSE2__)
        if (VectorPaths()) {
            int64_t from = first;
#if defined(__x86_64__)
            if (HasAvx2()) from = InsideAvx2(in, out, first, end, fx, fy, r.sx, r.sy);
#endif
            InsideSse2(in, out, from, end, fx, fy, r.sx, r.sy);
        } else
#endif
        {
            for (int64_t X = first; X < end; ++X, fx += r.sx, fy += r.sy) {
                const qsizetype x = qsizetype(fx >> 32), y = qsizetype(fy >> 32);
                out[X] = Bilinear(SourceTap<false>(in, x, y), SourceTap<false>(in, x + 1, y),
                                  SourceTap<false>(in, x, y + 1), SourceTap<false>(in, x + 1, y + 1),
                                  uint32_t(fx) >> 24, uint32_t(fy) >> 24);
            }
        }
    }
    edges(r.inner.second, r.touch.second);
    fill(std::max(r.touch.first, r.touch.second), p.DW);
}

#if defined(__x86_64__)
// PremultiplyRun below for eight pixels a step, as far as whole steps go (answers how far): the
// colours' channels in 16-bit lanes, each pixel's opacity in its four lanes (the alpha lane set to
// 255 first, so that its product rounds to the opacity), PremultiplyLanes256's sums.
__attribute__((target("avx2"))) int32_t PremultiplyRunAvx2(const uint32_t* colour, const uint8_t* level, uint32_t* out, int32_t n) {
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    // Byte i of the eight opacities to the four bytes of pixel i (two pixels a 128-bit half).
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m128i spread2 = _mm_setr_epi8(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i c = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + x)), opaque);
        uint64_t levels;
        std::memcpy(&levels, level + x, 8);
        const __m128i a = _mm_cvtsi64_si128(int64_t(~levels));
        const __m256i low = PremultiplyLanes256(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(c)), _mm256_cvtepu8_epi16(_mm_shuffle_epi8(a, spread)));
        const __m256i high =
            PremultiplyLanes256(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(c, 1)), _mm256_cvtepu8_epi16(_mm_shuffle_epi8(a, spread2)));
        // packus works within 128-bit halves: pixels 0-1, 4-5 | 2-3, 6-7; put them in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return x;
}
#endif

// out[x] = Premultiplied(colour[x], level[x]) for x in [0, n).
void PremultiplyRun(const uint32_t* colour, const uint8_t* level, uint32_t* out, int32_t n) {
    int32_t x = 0;
#if defined(__x86_64__)
    if (VectorPaths() && HasAvx2()) x = PremultiplyRunAvx2(colour, level, out, n);
#endif
    for (; x < n; ++x) out[x] = Premultiplied(colour[x], level[x]);
}

// A masked source's taps for the inside columns of one tile (rows [y0, y1), columns [a, b)),
// premultiplied once each: a tile's pixels blend four taps each and share most of them, where
// premultiplying every tap as it is read would do each source pixel about four times. The taps
// lie in the parallelogram of the tile's positions (its corners' positions, a pixel more each
// way for the second taps and the rounding); each source row's run of it is premultiplied into a
// buffer laid out as a box over the source, and the answered plan reads the box as its source.
class TileTaps {
public:
    static constexpr int32_t kTapsAhead = 4;

    TurnPlan Prepare(const TurnPlan& p, const RowSpans* spans, int32_t rows, int64_t a, int64_t b) {
        // The corners of the tile's positions, in source pixels.
        double cx[4], cy[4];
        int corner = 0;
        for (const RowSpans* r : {&spans[0], &spans[rows - 1]})
            for (const int64_t X : {a, b - 1}) {
                cx[corner] = double(r->fx0 + X * r->sx) / kOne;
                cy[corner] = double(r->fy0 + X * r->sy) / kOne;
                ++corner;
            }
        const double minY = std::min({cy[0], cy[1], cy[2], cy[3]}), maxY = std::max({cy[0], cy[1], cy[2], cy[3]});
        const int32_t r0 = int32_t(std::clamp<double>(std::floor(minY) - 1, 0, p.H - 1));
        const int32_t r1 = int32_t(std::clamp<double>(std::floor(maxY) + 2, 0, p.H - 1));
        m_lo.assign(size_t(r1 - r0 + 1), p.W);
        m_hi.assign(size_t(r1 - r0 + 1), -1);
        // The parallelogram's edges: 0-1 and 2-3 (the first and last rows), 0-2 and 1-3, each
        // from its upper end to its lower one, with its change of x per row (0 when level).
        struct Edge {
            double x, y, endX, endY, slope;
        } edges[4];
        constexpr int kEdges[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
        for (int i = 0; i < 4; ++i) {
            int u = kEdges[i][0], v = kEdges[i][1];
            if (cy[u] > cy[v]) std::swap(u, v);
            const double dy = cy[v] - cy[u];
            edges[i] = {cx[u], cy[u], cx[v], cy[v], dy < 1e-12 ? 0.0 : (cx[v] - cx[u]) / dy};
        }
        int32_t x0 = p.W, x1 = -1;
        for (int32_t row = r0; row <= r1; ++row) {
            // Positions whose taps reach this row: row - 1 <= y < row + 1, with a margin.
            const double lo = row - 1.5, hi = row + 1.5;
            double xl = 1e300, xh = -1e300;
            for (const Edge& e : edges) {
                if (e.endY < lo || e.y > hi) continue;
                if (e.slope == 0.0) {
                    xl = std::min({xl, e.x, e.endX});
                    xh = std::max({xh, e.x, e.endX});
                    continue;
                }
                const double xa = e.x + e.slope * (std::max(lo, e.y) - e.y), xb = e.x + e.slope * (std::min(hi, e.endY) - e.y);
                xl = std::min({xl, xa, xb});
                xh = std::max({xh, xa, xb});
            }
            if (xl > xh) continue;
            const int32_t l = int32_t(std::clamp<double>(std::floor(xl) - 1, 0, p.W - 1));
            const int32_t h = int32_t(std::clamp<double>(std::floor(xh) + 2, 0, p.W - 1));
            m_lo[size_t(row - r0)] = l;
            m_hi[size_t(row - r0)] = h;
            x0 = std::min(x0, l);
            x1 = std::max(x1, h);
        }
        TurnPlan in = p;
        in.mask = nullptr;
        if (x1 < x0) return in;  // no inside columns
        const qsizetype stride = qsizetype(x1 - x0 + 1) * 4;
        m_box.resize(size_t(stride / 4) * size_t(r1 - r0 + 1) + 2);
        uint8_t* box = reinterpret_cast<uint8_t*>(m_box.data());
        for (int32_t row = r0; row <= r1; ++row) {
            // The runs of a few rows further on asked for ahead: one row's is too short for the
            // processor to fetch the next by itself.
#if defined(__SSE2__)
            if (row + kTapsAhead <= r1) {
                const int32_t ahead = row + kTapsAhead, l = m_lo[size_t(ahead - r0)], h = m_hi[size_t(ahead - r0)];
                const uint8_t* colours = p.src + qsizetype(ahead) * p.srcStride;
                for (int32_t x = l; x <= h + 15; x += 16) _mm_prefetch(reinterpret_cast<const char*>(colours + qsizetype(std::min(x, h)) * 4), _MM_HINT_T0);
                if (l <= h) _mm_prefetch(reinterpret_cast<const char*>(p.mask + qsizetype(ahead) * p.maskStride + l), _MM_HINT_T0);
            }
#endif
            const int32_t l = m_lo[size_t(row - r0)], h = m_hi[size_t(row - r0)];
            if (h < l) continue;
            PremultiplyRun(reinterpret_cast<const uint32_t*>(p.src + qsizetype(row) * p.srcStride) + l, p.mask + qsizetype(row) * p.maskStride + l,
                           reinterpret_cast<uint32_t*>(box + qsizetype(row - r0) * stride) + (l - x0), h - l + 1);
        }
        // The plan's source at the box's place: source pixel (x, y) is box pixel (x - x0, y - r0).
        in.src = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(box) - uintptr_t(qsizetype(r0) * stride + qsizetype(x0) * 4));
        in.srcStride = stride;
        return in;
    }

private:
    std::vector<int32_t> m_lo, m_hi;
    std::vector<uint32_t> m_box;
};

#if defined(__x86_64__)
// ToPictureForm below for eight pixels a step, as far as whole steps go (answers how far):
// qUnpremultiply's sums and its factors (those of Qt's qt_inv_premul_factor) in 32-bit lanes,
// opacity 255 kept as it is and 0 made white.
// The channel at `shift` of eight premultiplied pixels, unpremultiplied by their factors.
template <int kShift>
__attribute__((target("avx2"))) inline __m256i UnpremultipliedChannel(__m256i p, __m256i f) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(p, kShift), byte);
    const __m256i u = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, f), _mm256_set1_epi32(0x8000)), 16);
    return _mm256_slli_epi32(_mm256_and_si256(u, byte), kShift);
}

__attribute__((target("avx2"))) int32_t ToPictureFormAvx2(uint32_t* out, uint8_t* mask, int32_t n) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256 dividend = _mm256_set1_ps(float(0x00FF00FF));
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x));
        const __m256i alpha = _mm256_srli_epi32(p, 24);
        // Qt's factor 0x00FF00FF / alpha, divided in single precision and truncated: exact for
        // every alpha from 1 to 255 (the dividend is below 2^24, so the rounding of the quotient
        // stays below 1 / alpha, the least distance of a fraction from the next whole number).
        // Opacity 0 gives nonsense that is made white below.
        const __m256i f = _mm256_cvttps_epi32(_mm256_div_ps(dividend, _mm256_cvtepi32_ps(alpha)));
        __m256i u = _mm256_or_si256(_mm256_or_si256(UnpremultipliedChannel<16>(p, f), UnpremultipliedChannel<8>(p, f)),
                                    _mm256_or_si256(UnpremultipliedChannel<0>(p, f), opaque));
        u = _mm256_blendv_epi8(u, p, _mm256_cmpeq_epi32(alpha, byte));
        u = _mm256_or_si256(u, _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()));  // all ones: white
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), u);
        PicEditVectorLanes::StoreLevels(alpha, mask + x);
    }
    return x;
}
#endif

// A premultiplied row back to the picture's form: the colour as it is (white where nothing
// shows) and the opacity in the mask.
void ToPictureForm(uint32_t* out, uint8_t* mask, int32_t n) {
    int32_t x = 0;
#if defined(__x86_64__)
    if (VectorPaths() && HasAvx2()) x = ToPictureFormAvx2(out, mask, n);
#endif
    for (; x < n; ++x) {
        const uint32_t alpha = out[x] >> 24;
        mask[x] = uint8_t(255 - alpha);
        out[x] = alpha == 0 ? 0xFFFFFFFFu : (qUnpremultiply(out[x]) | 0xFF000000u);
    }
}

}  // namespace

PicturePtr Reflect(const Picture& source, bool reverseRows, bool reverseColumns, const Control& control) {
    if (source.IsNull() || (!reverseRows && !reverseColumns)) return nullptr;
    const int32_t W = source.Width(), H = source.Height();
    const QImage* fromMask = source.HasMask() ? &const_cast<Picture&>(source).Mask(false)->Image() : nullptr;
    // A mask known to be of one level (the record) is not looked at again.
    const bool known = fromMask && VectorPaths() && OneLevelRecord::Level(*fromMask) >= 0;
    PicturePtr result = NewResult(W, H, fromMask && !known);
    if (!result) return nullptr;
    const QImage& from = source.Image();
    const PicEditBands::Rows to(result->Image());
    std::optional<PicEditBands::Rows> toMask =
        fromMask && !known ? std::optional<PicEditBands::Rows>(PicEditBands::Rows(result->Mask(false)->Image())) : std::nullopt;
    // A mask of one level is its own flip: the result shares its levels (they are copied only
    // when either picture's mask is written to), and only the colours are moved. On the vector
    // roads the mask's rows are looked at as the colours move: a row of the first row's level is
    // left (`kept`) while no row has been found to differ; once one has, the rows move with their
    // colours and those left are filled with the level afterwards.
    const bool lookForOneLevel = fromMask && !known && VectorPaths();
    const int32_t level = lookForOneLevel ? fromMask->constScanLine(0)[0] : -1;
    std::atomic<bool> differs{!lookForOneLevel};
    std::vector<uint8_t> kept(lookForOneLevel ? size_t(H) : 0);

    // Rows: turned over when asked; in the first pass of a flip both ways they are also only
    // moved, the second pass reverses them in place.
    const bool bothWays = reverseRows && reverseColumns;
    const auto rowPass = [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t sy = reverseRows ? H - 1 - y : y;
            if (reverseColumns && !bothWays)
                ReverseInto(to.Pixels(y), Row(from, sy), W);
            else
                std::memcpy(to.Line(y), from.constScanLine(sy), size_t(W) * 4);
            if (!toMask) continue;
            const uchar* fm = fromMask->constScanLine(sy);
            if (!differs.load(std::memory_order_relaxed)) {
                if (PicEditVectorLanes::OneLevelOf(fm, W) == level) {
                    kept[size_t(y)] = 1;
                    continue;
                }
                differs.store(true, std::memory_order_relaxed);
            }
            uchar* m = toMask->Line(y);
            if (reverseColumns && !bothWays)
                ReverseInto(m, fm, W);
            else
                std::memcpy(m, fm, size_t(W));
        }
    };
    const int64_t pixels = W;
    const auto carry = [&] {
        PicEditDeep::Carry(source, *result, [&](const QImage& deep) { return PicEditDeep::Reflect(deep, reverseRows, reverseColumns); });
    };
    if (!PicEditBands::Run(H, 1, pixels, rowPass, control.cancel, Pass(control, 0, bothWays ? 50 : 100))) return nullptr;
    if (known || (lookForOneLevel && !differs.load())) {
        if (!result->SetMaskLevels(*fromMask)) return nullptr;
        toMask.reset();
        if (!known) OneLevelRecord::Remember(*fromMask, level);
    } else if (lookForOneLevel) {
        const auto fill = [&](int32_t y0, int32_t y1) {
            for (int32_t y = y0; y < y1; ++y)
                if (kept[size_t(y)]) std::memset(toMask->Line(y), level, size_t(W));
        };
        PicEditBands::Run(H, 16, pixels, fill, nullptr, {});
    }
    if (!bothWays) {
        carry();
        return result;
    }
    const auto columnPass = [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            ReverseInPlace(to.Pixels(y), W);
            if (toMask && !(lookForOneLevel && kept[size_t(y)])) ReverseInPlace(toMask->Line(y), W);
        }
    };
    if (!PicEditBands::Run(H, 1, pixels, columnPass, control.cancel, Pass(control, 50, 100))) return nullptr;
    carry();
    return result;
}

PicturePtr QuarterTurn(const Picture& source, bool clockwise, const Control& control) {
    if (source.IsNull()) return nullptr;
    const int32_t W = source.Width(), H = source.Height();
    const QImage* fromMask = source.HasMask() ? &const_cast<Picture&>(source).Mask(false)->Image() : nullptr;
    // A mask of one level turns to the same level everywhere: only the colours are moved.
    const bool oneLevel = fromMask && VectorPaths() && OneLevel(*fromMask);
    const bool masked = fromMask && !oneLevel;
    PicturePtr result = NewResult(H, W, masked);
    if (!result) return nullptr;
    if (oneLevel) {
        // The result's mask shares the turned levels, and their key.
        const QImage turned = TurnedOneLevel(*fromMask);
        if (!result->SetMaskLevels(turned)) return nullptr;
        OneLevelRecord::Remember(turned, fromMask->constScanLine(0)[0]);
    }
    const QImage& from = source.Image();
    const PicEditBands::Rows to(result->Image());
    const std::optional<PicEditBands::Rows> toMask =
        masked ? std::optional<PicEditBands::Rows>(PicEditBands::Rows(result->Mask(false)->Image())) : std::nullopt;
    const uint8_t* srcBits = from.constBits();
    const auto strip = [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; y += kTurnStrip)
            TurnStrip32(srcBits, from.bytesPerLine(), W, H, to.bits, to.stride, clockwise, y, std::min(y1, y + kTurnStrip));
    };
    if (!toMask) {
        if (!PicEditBands::Run(W, kTurnStrip, H, strip, control.cancel, Pass(control, 0, 100))) return nullptr;
    } else {
        // Pieces: the strips of the levels (the longer ones, first, so that no thread ends on
        // one while the others wait), then those of the pixels.
        const int32_t strips = (W + kTurnStrip - 1) / kTurnStrip, maskStrips = (W + kMaskTurnStrip - 1) / kMaskTurnStrip;
        const auto piece = [&](int32_t first, int32_t end) {
            for (int32_t i = first; i < end; ++i) {
                if (i >= maskStrips) {
                    const int32_t y0 = (i - maskStrips) * kTurnStrip;
                    strip(y0, std::min(W, y0 + kTurnStrip));
                    continue;
                }
                const int32_t y0 = i * kMaskTurnStrip;
                TurnStrip8(fromMask->constBits(), fromMask->bytesPerLine(), W, H, toMask->bits, toMask->stride, clockwise, y0,
                           std::min(W, y0 + kMaskTurnStrip));
            }
        };
        if (!PicEditBands::Run(strips + maskStrips, 1, int64_t(kTurnStrip) * H, piece, control.cancel, Pass(control, 0, 100)))
            return nullptr;
    }
    PicEditDeep::Carry(source, *result, [&](const QImage& deep) { return PicEditDeep::QuarterTurn(deep, clockwise); });
    return result;
}

PicturePtr Turn(const Picture& source, double radian, PicEditServices::TurnMargins margins, Color background,
                const Control& control) {
    if (source.IsNull()) return nullptr;
    const int32_t W = source.Width(), H = source.Height();
    const int64_t DW = int64_t(W) + 2 * int64_t(margins.x), DH = int64_t(H) + 2 * int64_t(margins.y);
    // Sides beyond what a picture can hold would also overflow the fixed-point positions.
    constexpr int64_t kLargestSide = int64_t(1) << 20;
    if (DW < 1 || DH < 1 || DW > kLargestSide || DH > kLargestSide) return nullptr;
    const bool masked = source.HasMask();
    PicturePtr result = NewResult(int32_t(DW), int32_t(DH), masked);
    if (!result) return nullptr;

    TurnPlan p;
    p.W = W;
    p.H = H;
    p.DW = int32_t(DW);
    p.DH = int32_t(DH);
    p.background = 0xFF000000u | (uint32_t(background.Red) << 16) | (uint32_t(background.Green) << 8) | background.Blue;
    double s = std::sin(radian), c = std::cos(radian);
    // A quarter or half turn, up to the rounding of pi: exactly so, so that pixels are copied.
    if (std::fabs(s) < 1e-9) {
        s = 0;
        c = c > 0 ? 1 : -1;
    } else if (std::fabs(c) < 1e-9) {
        c = 0;
        s = s > 0 ? 1 : -1;
    }
    p.c = c;
    p.s = s;
    // The source's centre lands on the destination's centre. For a quarter or half turn the
    // turned picture is put on whole pixels (its offset rounded down) where the margins leave an
    // odd number of pixels, so that it is copied rather than blended half a pixel off.
    const double psx = W * 0.5, psy = H * 0.5;
    double pdx = DW * 0.5, pdy = DH * 0.5;
    if (s == 0 || c == 0) {
        const int64_t rw = c != 0 ? W : H, rh = c != 0 ? H : W;
        pdx = double(FloorDiv(DW - rw, 2)) + rw * 0.5;
        pdy = double(FloorDiv(DH - rh, 2)) + rh * 0.5;
    }
    // Source position of destination pixel (X, Y) (pixel centres on whole numbers):
    // x = psx - 0.5 + c (X + 0.5 - pdx) - s (Y + 0.5 - pdy), y = psy - 0.5 + s (X + 0.5 - pdx) + c (Y + 0.5 - pdy).
    p.kx = psx - 0.5 + c * (0.5 - pdx) - s * (0.5 - pdy);
    p.ky = psy - 0.5 + s * (0.5 - pdx) + c * (0.5 - pdy);

    const auto carry = [&] {
        PicEditDeep::Carry(source, *result, [&](const QImage& deep) {
            return PicEditDeep::Turn(deep, masked, s, c, QSizeF(psx, psy), QSize(p.DW, p.DH), QPointF(pdx, pdy), background);
        });
    };
    const PicEditBands::Rows to(result->Image());
    const std::optional<PicEditBands::Rows> toMask =
        masked ? std::optional<PicEditBands::Rows>(PicEditBands::Rows(result->Mask(false)->Image())) : std::nullopt;
    const QImage* fromMask = masked ? &const_cast<Picture&>(source).Mask(false)->Image() : nullptr;

    if (s == 0 || c == 0) {
        // Each destination pixel is one source pixel (with its mask level) or the background.
        const int64_t x0 = std::llround(p.kx), y0 = std::llround(p.ky);
        const int64_t cx = std::llround(c), sx = std::llround(s);
        const auto copyRows = [&](int32_t first, int32_t end) {
            for (int32_t Y = first; Y < end; ++Y) {
                uint32_t* out = to.Pixels(Y);
                uchar* m = toMask ? toMask->Line(Y) : nullptr;
                int64_t px = x0 - sx * Y, py = y0 + cx * Y;
                for (int32_t X = 0; X < p.DW; ++X, px += cx, py += sx) {
                    const bool inside = px >= 0 && py >= 0 && px < W && py < H;
                    out[X] = inside ? Row(source.Image(), int32_t(py))[px] : p.background;
                    if (m) m[X] = inside ? fromMask->constScanLine(int32_t(py))[px] : 0;
                }
            }
        };
        if (!PicEditBands::Run(p.DH, 1, p.DW, copyRows, control.cancel, Pass(control, 0, 100))) return nullptr;
        carry();
        return result;
    }

    // A masked source turns as premultiplied pixels, its opacity from the mask.
    p.src = source.Image().constBits();
    p.srcStride = source.Image().bytesPerLine();
    if (masked) {
        p.mask = fromMask->constBits();
        p.maskStride = fromMask->bytesPerLine();
    }
    // The rows of a piece in tiles of kTurnTile columns: the source pixels (and levels) a tile's
    // rows read lie close together and stay in the cache from one row to the next, where a whole
    // turned row would run through thousands of source rows. A masked tile's pixels go back to the
    // picture's form while they are still in the cache.
    const auto rows = [&](int32_t y0, int32_t y1) {
        RowSpans spans[kTurnRows];
        for (int32_t y = y0; y < y1; ++y) spans[y - y0] = SpansOf(p, y);
        // Kept by each thread from one piece to the next: a box of a tile is larger than what
        // the allocator hands out without mapping fresh pages.
        thread_local TileTaps taps;
        for (int64_t a = 0; a < p.DW; a += kTurnTile) {
            const int64_t b = std::min<int64_t>(p.DW, a + kTurnTile);
            if (!toMask) {
                for (int32_t y = y0; y < y1; ++y) TurnColumns<false>(p, p, spans[y - y0], to.Pixels(y), a, b);
                continue;
            }
            const TurnPlan in = taps.Prepare(p, spans, y1 - y0, a, b);
            for (int32_t y = y0; y < y1; ++y) {
                const RowSpans& r = spans[y - y0];
                TurnColumns<true>(p, in, r, to.Pixels(y), a, b);
                // The background (opaque, as it is) where no tap touches the source.
                const int64_t from = std::clamp(r.touch.first, a, b), end = std::clamp(std::max(r.touch.first, r.touch.second), from, b);
                std::memset(toMask->Line(y) + a, 0, size_t(from - a));
                ToPictureForm(to.Pixels(y) + from, toMask->Line(y) + from, int32_t(end - from));
                std::memset(toMask->Line(y) + end, 0, size_t(b - end));
            }
        }
    };
    if (!PicEditBands::Run(p.DH, kTurnRows, p.DW, rows, control.cancel, Pass(control, 0, 100))) return nullptr;
    carry();
    return result;
}

bool SetVectorPathsForTesting(bool on) { return g_vectorPaths.exchange(on); }

}  // namespace PicEditGeometry
