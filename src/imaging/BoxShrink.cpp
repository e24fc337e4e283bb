#include "imaging/BoxShrink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace BoxShrink {
namespace {

constexpr uint32_t kOne = 4096;  // a weight of one, in fixed point

// For each of `to` output positions along an axis of `from` source pixels: the first source
// pixel under it, how many there are, and their weights (into `weights`, in order).
struct Axis {
    std::vector<int> first, count;
    std::vector<uint16_t> weights;
};

// Output i covers [i * from, (i + 1) * from) and source j covers [j * to, (j + 1) * to), both in
// units of 1/(from * to) of the picture: the overlaps are exact integers. Rounding the running sum
// of the weights rather than each weight keeps every pixel's total at exactly kOne.
Axis axisOf(int from, int to) {
    Axis a;
    a.first.resize(size_t(to));
    a.count.resize(size_t(to));
    a.weights.reserve(size_t(from) + size_t(to));
    for (int i = 0; i < to; ++i) {
        const int64_t begin = int64_t(i) * from, end = begin + from;
        const int j0 = int(begin / to), j1 = int((end + to - 1) / to);
        a.first[size_t(i)] = j0;
        a.count[size_t(i)] = j1 - j0;
        int64_t covered = 0;
        uint32_t given = 0;
        for (int j = j0; j < j1; ++j) {
            const int64_t lo = std::max<int64_t>(begin, int64_t(j) * to);
            const int64_t hi = std::min<int64_t>(end, int64_t(j + 1) * to);
            covered += hi - lo;
            const uint32_t upTo = uint32_t((covered * kOne + from / 2) / from);
            a.weights.push_back(uint16_t(upTo - given));
            given = upTo;
        }
    }
    return a;
}

// Weights of a pair of source rows or pixels side by side, as _mm_madd_epi16 takes them.
uint32_t pairOf(uint32_t a, uint32_t b) { return a | b << 16; }

// One output row's column means, each at most 255 << kColumnShift: every byte of a source row
// weighted down the source rows under the output row. Rows are taken in pairs (an odd last one
// with a weight of zero).
constexpr int kColumnShift = 7;
void columnRow(int16_t* column, const uint8_t* const* rows, const uint16_t* weights, int count, size_t bytes) {
    size_t b = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << (11 - kColumnShift));
    for (; b + 16 <= bytes; b += 16) {
        __m128i sum[4] = {zero, zero, zero, zero};
        for (int k = 0; k < count; k += 2) {
            const bool pair = k + 1 < count;
            const __m128i w = _mm_set1_epi32(int(pairOf(weights[k], pair ? weights[k + 1] : 0)));
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + b));
            const __m128i vc = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + b)) : zero;
            const __m128i a0 = _mm_unpacklo_epi8(va, zero), a1 = _mm_unpackhi_epi8(va, zero);
            const __m128i c0 = _mm_unpacklo_epi8(vc, zero), c1 = _mm_unpackhi_epi8(vc, zero);
            sum[0] = _mm_add_epi32(sum[0], _mm_madd_epi16(_mm_unpacklo_epi16(a0, c0), w));
            sum[1] = _mm_add_epi32(sum[1], _mm_madd_epi16(_mm_unpackhi_epi16(a0, c0), w));
            sum[2] = _mm_add_epi32(sum[2], _mm_madd_epi16(_mm_unpacklo_epi16(a1, c1), w));
            sum[3] = _mm_add_epi32(sum[3], _mm_madd_epi16(_mm_unpackhi_epi16(a1, c1), w));
        }
        for (int k = 0; k < 4; ++k) sum[k] = _mm_srai_epi32(_mm_add_epi32(sum[k], half), 12 - kColumnShift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column + b), _mm_packs_epi32(sum[0], sum[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column + b + 8), _mm_packs_epi32(sum[2], sum[3]));
    }
#endif
    for (; b < bytes; ++b) {
        uint32_t sum = 0;
        for (int k = 0; k < count; ++k) sum += weights[k] * rows[k][b];
        column[b] = int16_t((sum + (1u << (11 - kColumnShift))) >> (12 - kColumnShift));
    }
}

// One output row from the column means: each pixel the weighted sum of the source pixels across
// it, taken in pairs (the column has a zero pixel past its end for an odd last one).
void outputRow(uint8_t* out, const int16_t* column, const Axis& ax, const uint32_t* pairs, int width) {
    constexpr int shift = 12 + kColumnShift;
    for (int x = 0; x < width; ++x) {
        const int16_t* c = column + size_t(ax.first[size_t(x)]) * 4;
        const int count = ax.count[size_t(x)];
#if defined(__SSE2__)
        __m128i sum = _mm_set1_epi32(1 << (shift - 1));
        for (int k = 0; k < count; k += 2, c += 8) {
            const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));  // a0..a3 b0..b3
            const __m128i mixed = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));   // a0 b0 a1 b1 ...
            sum = _mm_add_epi32(sum, _mm_madd_epi16(mixed, _mm_set1_epi32(int(*pairs++))));
        }
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(_mm_srai_epi32(sum, shift), sum), sum);
        const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + size_t(x) * 4, &pixel, 4);
#else
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < count; k += 2, c += 8, ++pairs) {
            const uint32_t wa = *pairs & 0xFFFF, wb = *pairs >> 16;
            for (int ch = 0; ch < 4; ++ch) sum[ch] += wa * uint32_t(c[ch]) + wb * uint32_t(c[4 + ch]);
        }
        for (int ch = 0; ch < 4; ++ch) out[size_t(x) * 4 + size_t(ch)] = uint8_t((sum[ch] + (1u << (shift - 1))) >> shift);
#endif
    }
}

}  // namespace

QImage Shrink(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty() || size.width() > image.width() || size.height() > image.height())
        return QImage();
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage src = image.format() == format ? image : image.convertToFormat(format);
    QImage out(size, format);
    if (src.isNull() || out.isNull()) return QImage();

    const int sw = src.width(), sh = src.height(), dw = size.width(), dh = size.height();
    const Axis ax = axisOf(sw, dw), ay = axisOf(sh, dh);
    // The horizontal weights in pairs, an odd last one with zero.
    std::vector<uint32_t> pairs;
    pairs.reserve(ax.weights.size() + size_t(dw));
    for (size_t x = 0, at = 0; x < size_t(dw); ++x) {
        const int count = ax.count[x];
        for (int k = 0; k < count; k += 2) pairs.push_back(pairOf(ax.weights[at + size_t(k)], k + 1 < count ? ax.weights[at + size_t(k) + 1] : 0));
        at += size_t(count);
    }
    const size_t rowBytes = size_t(sw) * 4;
    std::vector<int16_t> column(rowBytes + 4, 0);
    std::vector<const uint8_t*> rows;
    const uint16_t* wy = ay.weights.data();
    for (int y = 0; y < dh; ++y) {
        const int count = ay.count[size_t(y)];
        rows.clear();
        for (int k = 0; k < count; ++k) rows.push_back(src.constScanLine(ay.first[size_t(y)] + k));
        columnRow(column.data(), rows.data(), wy, count, rowBytes);
        wy += count;
        outputRow(out.scanLine(y), column.data(), ax, pairs.data(), dw);
    }
    return out;
}

}  // namespace BoxShrink
