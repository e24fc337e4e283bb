#include "picedit/PicEditGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/PixelPool.h"
#include "picedit/PicEditBands.h"
#include "picedit/PicEditDeep.h"
#include "tasks/MPicMng.h"

namespace PicEditGeometry {
namespace {

using PicEditServices::Control;

// Rows handed to the quarter turn at a time: 16 source columns of 4 bytes are one cache line, so
// each source row's line is read once per strip.
constexpr int32_t kTurnStrip = 16;

PicEditBands::Progress Pass(const Control& control, int32_t from, int32_t to) { return {control.progress, from, to}; }

inline const uint32_t* Row(const QImage& image, int32_t y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y)); }

// ---- Flips.

// dst[x] = src[n - 1 - x]; the two rows do not overlap.
void ReverseInto(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 4 - x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
    }
#endif
    for (; x < n; ++x) dst[x] = src[n - 1 - x];
}

void ReverseInPlace(uint32_t* row, int32_t n) {
    int32_t lo = 0, hi = n;  // [lo, hi) still to reverse
#if defined(__SSE2__)
    while (hi - lo >= 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + lo));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + hi - 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + lo), _mm_shuffle_epi32(b, _MM_SHUFFLE(0, 1, 2, 3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + hi - 4), _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 1, 2, 3)));
        lo += 4;
        hi -= 4;
    }
#endif
    std::reverse(row + lo, row + hi);
}

// The new picture of a result, with a mask when the source has one.
PicturePtr NewResult(int32_t width, int32_t height, bool withMask) {
    PicturePtr result = MPicMng::NewMPictureUnfilled(width, height);
    if (result && withMask && !result->Mask(true)) return nullptr;
    return result;
}

// ---- Quarter turns.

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
    for (; xb + 4 <= H; xb += 4) {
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

// The same for the 8-bit rows of a mask.
// The mask's levels of destination rows y0..y1, in blocks of kTurnStrip rows: each source row is
// read once per block (a run of kTurnStrip neighbouring bytes) and the block's rows are written
// side by side, front to back, rather than a source column walked byte by byte per row.
void TurnStrip8(const QImage& source, const PicEditBands::Rows& target, bool clockwise, int32_t y0, int32_t y1) {
    const int32_t W = source.width(), H = source.height();
    const uchar* bits = source.constBits();
    const qsizetype stride = source.bytesPerLine();
    uchar* lines[kTurnStrip];
    for (int32_t block = y0; block < y1; block += kTurnStrip) {
        const int32_t n = std::min(kTurnStrip, y1 - block);
        for (int32_t i = 0; i < n; ++i) lines[i] = target.Line(block + i);
        for (int32_t x = 0; x < H; ++x) {
            if (clockwise) {
                const uchar* s = bits + qsizetype(H - 1 - x) * stride + block;
                for (int32_t i = 0; i < n; ++i) lines[i][x] = s[i];
            } else {
                const uchar* s = bits + qsizetype(x) * stride + (W - 1 - block);
                for (int32_t i = 0; i < n; ++i) lines[i][x] = s[-i];
            }
        }
    }
}

// ---- The turn by an angle.

constexpr double kOne = 4294967296.0;  // positions in 32.32 fixed point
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
    const uint8_t* src = nullptr;  // premultiplied 32-bit pixels
    qsizetype srcStride = 0;
    int32_t W = 0, H = 0;
    int32_t DW = 0, DH = 0;
    uint32_t background = 0;  // premultiplied, opaque
    // Position (in source pixels, pixel centres on whole numbers) of destination (0, 0), and its
    // change per destination column (c, s) and per row (-s, c).
    double kx = 0, ky = 0, c = 1, s = 0;
};

// One destination row of the turn.
void TurnRow(const TurnPlan& p, uint32_t* out, int32_t Y) {
    const int64_t fx0 = std::llround((p.kx - p.s * Y) * kOne);
    const int64_t fy0 = std::llround((p.ky + p.c * Y) * kOne);
    const int64_t sx = std::llround(p.c * kOne);
    const int64_t sy = std::llround(p.s * kOne);
    const int64_t n = p.DW;
    // Columns whose four taps touch the source at all, and those whose four taps all lie inside.
    const auto touch = Both(Span(fx0, sx, -1, p.W - 1, n), Span(fy0, sy, -1, p.H - 1, n));
    const auto inner = Both(Span(fx0, sx, 0, p.W - 2, n), Span(fy0, sy, 0, p.H - 2, n));
    const uint32_t bg = p.background;
    auto tap = [&p, bg](int64_t x, int64_t y) -> uint32_t {
        if (x < 0 || y < 0 || x >= p.W || y >= p.H) return bg;
        return reinterpret_cast<const uint32_t*>(p.src + qsizetype(y) * p.srcStride)[x];
    };
    auto edge = [&](int64_t X) {
        const int64_t fx = fx0 + X * sx, fy = fy0 + X * sy;
        const int64_t x0 = fx >> 32, y0 = fy >> 32;
        const uint32_t wx = uint32_t(fx) >> 24, wy = uint32_t(fy) >> 24;
        out[X] = Bilinear(tap(x0, y0), tap(x0 + 1, y0), tap(x0, y0 + 1), tap(x0 + 1, y0 + 1), wx, wy);
    };
    const bool hasInner = inner.first < inner.second;
    const int64_t edgeEnd = hasInner ? inner.first : touch.second;
    std::fill(out, out + touch.first, bg);
    for (int64_t X = touch.first; X < edgeEnd; ++X) edge(X);
    if (hasInner) {
        int64_t fx = fx0 + inner.first * sx, fy = fy0 + inner.first * sy;
        const qsizetype stride = p.srcStride;
        for (int64_t X = inner.first; X < inner.second; ++X, fx += sx, fy += sy) {
            const uint8_t* at = p.src + qsizetype(fy >> 32) * stride + qsizetype(fx >> 32) * 4;
            const uint32_t* r0 = reinterpret_cast<const uint32_t*>(at);
            const uint32_t* r1 = reinterpret_cast<const uint32_t*>(at + stride);
            out[X] = Bilinear(r0[0], r0[1], r1[0], r1[1], uint32_t(fx) >> 24, uint32_t(fy) >> 24);
        }
        for (int64_t X = inner.second; X < touch.second; ++X) edge(X);
    }
    std::fill(out + std::max(touch.first, touch.second), out + n, bg);
}

}  // namespace

PicturePtr Reflect(const Picture& source, bool reverseRows, bool reverseColumns, const Control& control) {
    if (source.IsNull() || (!reverseRows && !reverseColumns)) return nullptr;
    const int32_t W = source.Width(), H = source.Height();
    const bool masked = source.HasMask();
    PicturePtr result = NewResult(W, H, masked);
    if (!result) return nullptr;
    const QImage& from = source.Image();
    const PicEditBands::Rows to(result->Image());
    const QImage* fromMask = masked ? &const_cast<Picture&>(source).Mask(false)->Image() : nullptr;
    const std::optional<PicEditBands::Rows> toMask =
        masked ? std::optional<PicEditBands::Rows>(PicEditBands::Rows(result->Mask(false)->Image())) : std::nullopt;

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
            uchar* m = toMask->Line(y);
            const uchar* fm = fromMask->constScanLine(sy);
            if (reverseColumns && !bothWays)
                std::reverse_copy(fm, fm + W, m);
            else
                std::memcpy(m, fm, size_t(W));
        }
    };
    const int64_t pixels = W;
    const auto carry = [&] {
        PicEditDeep::Carry(source, *result, [&](const QImage& deep) { return PicEditDeep::Reflect(deep, reverseRows, reverseColumns); });
    };
    if (!PicEditBands::Run(H, 1, pixels, rowPass, control.cancel, Pass(control, 0, bothWays ? 50 : 100))) return nullptr;
    if (!bothWays) {
        carry();
        return result;
    }
    const auto columnPass = [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            ReverseInPlace(to.Pixels(y), W);
            if (toMask) std::reverse(toMask->Line(y), toMask->Line(y) + W);
        }
    };
    if (!PicEditBands::Run(H, 1, pixels, columnPass, control.cancel, Pass(control, 50, 100))) return nullptr;
    carry();
    return result;
}

PicturePtr QuarterTurn(const Picture& source, bool clockwise, const Control& control) {
    if (source.IsNull()) return nullptr;
    const int32_t W = source.Width(), H = source.Height();
    const bool masked = source.HasMask();
    PicturePtr result = NewResult(H, W, masked);
    if (!result) return nullptr;
    const QImage& from = source.Image();
    const PicEditBands::Rows to(result->Image());
    const QImage* fromMask = masked ? &const_cast<Picture&>(source).Mask(false)->Image() : nullptr;
    const std::optional<PicEditBands::Rows> toMask =
        masked ? std::optional<PicEditBands::Rows>(PicEditBands::Rows(result->Mask(false)->Image())) : std::nullopt;
    const uint8_t* srcBits = from.constBits();
    const auto strip = [&](int32_t y0, int32_t y1) {
        TurnStrip32(srcBits, from.bytesPerLine(), W, H, to.bits, to.stride, clockwise, y0, y1);
        if (toMask) TurnStrip8(*fromMask, *toMask, clockwise, y0, y1);
    };
    if (!PicEditBands::Run(W, kTurnStrip, H, strip, control.cancel, Pass(control, 0, 100))) return nullptr;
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
    QImage premultiplied;
    const QImage* srcImage = &source.Image();
    if (masked) {
        premultiplied = PixelPool::Take(QSize(W, H), QImage::Format_ARGB32_Premultiplied);
        if (premultiplied.isNull()) return nullptr;
        const PicEditBands::Rows scratch(premultiplied);
        const auto premultiply = [&](int32_t y0, int32_t y1) {
            for (int32_t y = y0; y < y1; ++y) {
                const uint32_t* from = Row(source.Image(), y);
                const uchar* m = fromMask->constScanLine(y);
                uint32_t* to = scratch.Pixels(y);
                for (int32_t x = 0; x < W; ++x) to[x] = qPremultiply(qRgba(qRed(from[x]), qGreen(from[x]), qBlue(from[x]), 255 - m[x]));
            }
        };
        if (!PicEditBands::Run(H, 1, W, premultiply, control.cancel, {})) return nullptr;
        srcImage = &premultiplied;
    }
    p.src = srcImage->constBits();
    p.srcStride = srcImage->bytesPerLine();

    const auto rows = [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            uint32_t* out = to.Pixels(y);
            TurnRow(p, out, y);
            if (!toMask) {
                continue;
            }
            // Back to the picture's form: the colour as it is (white where nothing shows) and the
            // opacity in the mask.
            uchar* m = toMask->Line(y);
            for (int32_t x = 0; x < p.DW; ++x) {
                const uint32_t alpha = out[x] >> 24;
                m[x] = uchar(255 - alpha);
                out[x] = alpha == 0 ? 0xFFFFFFFFu : (qUnpremultiply(out[x]) | 0xFF000000u);
            }
        }
    };
    if (!PicEditBands::Run(p.DH, 1, p.DW, rows, control.cancel, Pass(control, 0, 100))) return nullptr;
    carry();
    return result;
}

}  // namespace PicEditGeometry
