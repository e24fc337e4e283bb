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
#include <cmath>
#include <cstring>
#include <numeric>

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

// One source row into three channel planes of width + 2r, the edge pixels repeated.
void Unpack(const uint32_t* pixels, int32_t width, int32_t radius, float* red, float* green, float* blue) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        red[x + radius] = float((p >> 16) & 0xFF);
        green[x + radius] = float((p >> 8) & 0xFF);
        blue[x + radius] = float(p & 0xFF);
    }
    for (int32_t i = 0; i < radius; ++i) {
        red[i] = red[radius];
        green[i] = green[radius];
        blue[i] = blue[radius];
        red[radius + width + i] = red[radius + width - 1];
        green[radius + width + i] = green[radius + width - 1];
        blue[radius + width + i] = blue[radius + width - 1];
    }
}

// One source row and its mask row into four planes: the colours premultiplied by the opacity
// (255 - level, rounded as the integer (c × a + 127) / 255, which is ((t + (t >> 8)) >> 8) with
// t = c × a + 128 for every c and a up to 255: no division) and the opacity itself.
void UnpackPremultiplied(const uint32_t* pixels, const uchar* levels, int32_t width, int32_t radius, float* red,
                         float* green, float* blue, float* opacity) {
    const auto mul = [](uint32_t c, uint32_t a) {
        const uint32_t t = c * a + 128;
        return float((t + (t >> 8)) >> 8);
    };
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x], a = 255u - levels[x];
        red[x + radius] = mul((p >> 16) & 0xFF, a);
        green[x + radius] = mul((p >> 8) & 0xFF, a);
        blue[x + radius] = mul(p & 0xFF, a);
        opacity[x + radius] = float(a);
    }
    for (int32_t i = 0; i < radius; ++i) {
        for (float* plane : {red, green, blue, opacity}) {
            plane[i] = plane[radius];
            plane[radius + width + i] = plane[radius + width - 1];
        }
    }
}

// The row loops come twice, for AVX2 and for the baseline, chosen once per call (explicit
// dispatch rather than target_clones, which GCC 12 cannot compile under ThreadSanitizer at -O3).
bool UseAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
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

void ClearRow(float* acc, int32_t count) { std::fill(acc, acc + count, 0.0f); }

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

template <bool kUnit>
__attribute__((target("avx2"))) void ComposeAvx2(const Kernel& kernel, const float* sumR, const float* sumG,
                                                 const float* sumB, const uint32_t* source, uint32_t* target,
                                                 int32_t width) {
    ComposeBody<kUnit>(kernel, sumR, sumG, sumB, source, target, width);
}

template <bool kUnit>
void ComposeBase(const Kernel& kernel, const float* sumR, const float* sumG, const float* sumB, const uint32_t* source,
                 uint32_t* target, int32_t width) {
    ComposeBody<kUnit>(kernel, sumR, sumG, sumB, source, target, width);
}

void ComposeRow(const Kernel& kernel, const float* sumR, const float* sumG, const float* sumB, const uint32_t* source,
                uint32_t* target, int32_t width) {
    const bool unit = kernel.divisor == 1.0;
    if (UseAvx2()) (unit ? ComposeAvx2<true> : ComposeAvx2<false>)(kernel, sumR, sumG, sumB, source, target, width);
    else (unit ? ComposeBase<true> : ComposeBase<false>)(kernel, sumR, sumG, sumB, source, target, width);
}

// A masked picture's sums of one row turned into its straight colours: the premultiplied sums and
// the covered opacity each divided and held to a byte, their quotient (the source colour where no
// opacity is covered) into three planes for ComposeRow.
template <bool kUnit>
inline __attribute__((always_inline)) void QuotientBody(const float* __restrict sums, double divisor,
                                                        double opacityDivisor, const uint32_t* __restrict source,
                                                        float* __restrict planes, int32_t width) {
    const float* sumR = sums;
    const float* sumG = sums + width;
    const float* sumB = sums + 2 * size_t(width);
    const float* sumA = sums + 3 * size_t(width);
    const auto byte = [](float sum, double d) { return Clamp255(int32_t(std::clamp(Divided<kUnit>(sum, d), -1.0e6, 1.0e6))); };
    for (int32_t x = 0; x < width; ++x) {
        const int32_t cover = Clamp255(int32_t(std::clamp(double(sumA[x]) / opacityDivisor, -1.0e6, 1.0e6)));
        const uint32_t s = source[x];
        if (cover == 0) {
            planes[x] = float((s >> 16) & 0xFF);
            planes[width + x] = float((s >> 8) & 0xFF);
            planes[2 * size_t(width) + x] = float(s & 0xFF);
            continue;
        }
        const float k = 255.0f / float(cover);
        planes[x] = std::min(255.0f, float(byte(sumR[x], divisor)) * k);
        planes[width + x] = std::min(255.0f, float(byte(sumG[x], divisor)) * k);
        planes[2 * size_t(width) + x] = std::min(255.0f, float(byte(sumB[x], divisor)) * k);
    }
}

template <bool kUnit>
__attribute__((target("avx2"))) void QuotientAvx2(const float* sums, double divisor, double opacityDivisor,
                                                  const uint32_t* source, float* planes, int32_t width) {
    QuotientBody<kUnit>(sums, divisor, opacityDivisor, source, planes, width);
}

template <bool kUnit>
void QuotientBase(const float* sums, double divisor, double opacityDivisor, const uint32_t* source, float* planes,
                  int32_t width) {
    QuotientBody<kUnit>(sums, divisor, opacityDivisor, source, planes, width);
}

void QuotientRow(const float* sums, double divisor, double opacityDivisor, const uint32_t* source, float* planes,
                 int32_t width) {
    const bool unit = divisor == 1.0;
    if (UseAvx2()) (unit ? QuotientAvx2<true> : QuotientAvx2<false>)(sums, divisor, opacityDivisor, source, planes, width);
    else (unit ? QuotientBase<true> : QuotientBase<false>)(sums, divisor, opacityDivisor, source, planes, width);
}

// What one thread keeps between the rows of its band: the ring of unpacked (or, for a rank-one
// kernel, horizontally filtered) rows. Kept per thread and refilled when a thread starts a piece
// that does not follow its last one.
struct BandCache {
    uint64_t run = 0;
    int32_t nextRow = -1;
    int32_t planeWidth = 0;
    std::vector<float> ring;     // size rows × channels × planeWidth
    std::vector<float> scratch;  // the unpacked row's planes (separable), the sums, the quotients (masked)
    std::vector<int32_t> ringRow;
};

thread_local BandCache t_cache;

// A masked picture's run: the mask, and the kernel of the opacity (the weights' sizes, divided by
// their sum) filtered beside the premultiplied colours in the same pass.
struct MaskedInput {
    const QImage* mask = nullptr;
    const Kernel* opacity = nullptr;
};

class FilterRun {
public:
    FilterRun(const Kernel& kernel, const QImage& source, QImage& target, MaskedInput masked = {})
        : m_kernel(kernel), m_divided(kernel), m_source(source), m_targetRows(target), m_width(source.width()),
          m_height(source.height()), m_run(g_runNumber.fetch_add(1) + 1), m_masked(masked),
          m_channels(masked.mask ? 4 : 3) {
        m_divided.divisor = 1;
    }

    void Rows(int32_t first, int32_t end) {
        if (!m_kernel.exactInFloat) return WholeRows(first, end);
        BandCache& c = t_cache;
        const int32_t size = m_kernel.size;
        const int32_t planeWidth = m_width + 2 * m_kernel.radius;
        const size_t channels = size_t(m_channels);
        if (c.run != m_run || c.nextRow != first) {
            c.run = m_run;
            c.planeWidth = planeWidth;
            c.ring.resize(size_t(size) * channels * size_t(planeWidth));
            c.scratch.resize(channels * size_t(planeWidth) + channels * size_t(m_width) + 3 * size_t(m_width));
            c.ringRow.assign(size_t(size), INT32_MIN);
        }
        float* sums = c.scratch.data() + channels * size_t(planeWidth);
        float* quotients = sums + channels * size_t(m_width);
        for (int32_t y = first; y < end; ++y) {
            for (int32_t k = 0; k < size; ++k) Fill(c, y + k - m_kernel.radius);
            for (int32_t ch = 0; ch < m_channels; ++ch) {
                const Kernel& kernel = ch == 3 ? *m_masked.opacity : m_kernel;
                float* acc = sums + size_t(ch) * size_t(m_width);
                ClearRow(acc, m_width);
                for (int32_t k = 0; k < size; ++k) {
                    const float* plane = Plane(c, y + k - m_kernel.radius, ch);
                    if (kernel.separable) {
                        const float w = kernel.down[size_t(k)];
                        if (w != 0.0f) AddTap(acc, plane, w, m_width);
                        continue;
                    }
                    for (int32_t l = 0; l < size; ++l) {
                        const float w = kernel.taps[size_t(k * size + l)];
                        if (w != 0.0f) AddTap(acc, plane + l, w, m_width);
                    }
                }
            }
            if (m_masked.mask) {
                QuotientRow(sums, m_kernel.divisor, m_masked.opacity->divisor, SourceRow(y), quotients, m_width);
                ComposeRow(m_divided, quotients, quotients + m_width, quotients + 2 * size_t(m_width), SourceRow(y),
                           m_targetRows.Pixels(y), m_width);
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

    float* Plane(BandCache& c, int32_t virtualRow, int32_t channel) const {
        return c.ring.data() + (Slot(virtualRow) * size_t(m_channels) + size_t(channel)) * size_t(c.planeWidth);
    }

    const uchar* MaskRow(int32_t y) const { return m_masked.mask->constScanLine(std::clamp(y, 0, m_height - 1)); }

    void UnpackRow(int32_t virtualRow, float* planes[4]) const {
        if (m_masked.mask)
            return UnpackPremultiplied(SourceRow(virtualRow), MaskRow(virtualRow), m_width, m_kernel.radius, planes[0],
                                       planes[1], planes[2], planes[3]);
        Unpack(SourceRow(virtualRow), m_width, m_kernel.radius, planes[0], planes[1], planes[2]);
    }

    void Fill(BandCache& c, int32_t virtualRow) const {
        const size_t slot = Slot(virtualRow);
        if (c.ringRow[slot] == virtualRow) return;
        c.ringRow[slot] = virtualRow;
        float* out[4] = {Plane(c, virtualRow, 0), Plane(c, virtualRow, 1), Plane(c, virtualRow, 2),
                         m_channels > 3 ? Plane(c, virtualRow, 3) : nullptr};
        if (!m_kernel.separable) return UnpackRow(virtualRow, out);
        // The row filtered across: unpacked into the scratch planes, then the horizontal taps.
        float* unpacked = c.scratch.data();
        const size_t pw = size_t(c.planeWidth);
        float* planes[4] = {unpacked, unpacked + pw, unpacked + 2 * pw, unpacked + 3 * pw};
        UnpackRow(virtualRow, planes);
        for (int32_t ch = 0; ch < m_channels; ++ch) {
            const Kernel& kernel = ch == 3 ? *m_masked.opacity : m_kernel;
            ClearRow(out[ch], m_width);
            for (int32_t l = 0; l < m_kernel.size; ++l) {
                const float w = kernel.across[size_t(l)];
                if (w != 0.0f) AddTap(out[ch], planes[ch] + l, w, m_width);
            }
        }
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
    int32_t m_channels;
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
