// Blurs and what is made of them. Separable passes run over rows (four interleaved channels; with
// AVX2 four rows side by side) and down bands of columns, a row of the band at a time (so that
// both passes read and write the pictures row by row); three box passes stand in for a Gaussian
// above two pixels, so the cost per pixel does not grow with the radius.
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "coreimage/ZuCIKernelSupport.h"
#include "coreimage/ZuCIKernels.h"

namespace ZuCoreImage::Kernels {

namespace {

constexpr int kLanes = 64;               // float lanes of a line at most (BoxPass and KernelPass)
constexpr double kBoxFromSigma = 2.0;    // below this sigma a sampled kernel is exact and cheap
constexpr int kMaxTaps = 13;             // a sampled kernel's taps at most (radius 3 sigma, rounded up)
constexpr int kZoomSamples = 48;         // at most per zoom streak
constexpr int kZoomRadix = 8;            // zoom streak runs grow by at most this factor a picture
constexpr int kZoomPasses = 2;           // pictures of zoom streak runs at most (digits fit ZoomRuns8)
constexpr int kZoomPassCost = 2;         // a picture of runs costs about two samples a pixel (its rays, writing and reading it)
constexpr int kZoomRunsFrom = 24;        // zoom streak samples from which runs pay
constexpr float kAtCentre = 1e-9f;      // a pixel this near the zoom's centre has no ray
constexpr int kPathChunk = 256;          // pixels whose paths are laid out at once (they stay in cache)
constexpr int kLaidGroups = 8;           // groups of eight pixels whose samples are laid out before they are summed
static_assert(kPathChunk % (8 * kLaidGroups) == 0);

// Mean of each element's window [i - r, i + r], edges extended; L values per element (known to
// the compiler, so that the lanes become vector registers).
template <int L>
void BoxPassOf(const float* in, float* out, int n, int r) {
    const float inv = 1.0f / float(2 * r + 1);
    float sum[L];
    for (int l = 0; l < L; ++l) sum[l] = float(r + 1) * in[l];
    for (int k = 1; k <= r; ++k) {
        const float* p = in + size_t(std::min(k, n - 1)) * L;
        for (int l = 0; l < L; ++l) sum[l] += p[l];
    }
    auto step = [&](int i, const float* add, const float* sub) {
        float* o = out + size_t(i) * L;
        for (int l = 0; l < L; ++l) {
            o[l] = sum[l] * inv;
            sum[l] += add[l] - sub[l];
        }
    };
    auto clamped = [&](int i) { step(i, in + size_t(std::min(i + r + 1, n - 1)) * L, in + size_t(std::max(i - r, 0)) * L); };
    // In [midBegin, midEnd) neither end of the window is clamped.
    const int midBegin = std::min(r, n), midEnd = std::max(midBegin, n - r - 1);
    int i = 0;
    for (; i < midBegin; ++i) clamped(i);
    for (; i < midEnd; ++i) step(i, in + size_t(i + r + 1) * L, in + size_t(i - r) * L);
    for (; i < n; ++i) clamped(i);
}

void BoxPass(const float* in, float* out, int n, int lanes, int r) {
    switch (lanes) {
        case 4: return BoxPassOf<4>(in, out, n, r);
        default: break;
    }
    const float inv = 1.0f / float(2 * r + 1);
    float sum[kLanes];
    for (int l = 0; l < lanes; ++l) sum[l] = float(r + 1) * in[l];
    for (int k = 1; k <= r; ++k) {
        const float* p = in + size_t(std::min(k, n - 1)) * lanes;
        for (int l = 0; l < lanes; ++l) sum[l] += p[l];
    }
    for (int i = 0; i < n; ++i) {
        const float* add = in + size_t(std::min(i + r + 1, n - 1)) * lanes;
        const float* sub = in + size_t(std::max(i - r, 0)) * lanes;
        float* o = out + size_t(i) * lanes;
        for (int l = 0; l < lanes; ++l) {
            o[l] = sum[l] * inv;
            sum[l] += add[l] - sub[l];
        }
    }
}

// A sampled Gaussian, edges extended; L values per element. R, when above 0, is the kernel's radius
// known to the compiler: the taps unroll and their weights stay in registers (the same sums).
template <int L, int R>
void KernelPassOf(const float* in, float* out, int n, const std::vector<float>& w) {
    const int r = R > 0 ? R : int(w.size()) / 2;
    const float* wt = w.data() + r;
    auto element = [&](int i, auto index) {
        float acc[L] = {};
        for (int k = -r; k <= r; ++k) {
            const float* p = in + size_t(index(i + k)) * L;
            const float wk = wt[k];
            for (int l = 0; l < L; ++l) acc[l] += wk * p[l];
        }
        float* o = out + size_t(i) * L;
        for (int l = 0; l < L; ++l) o[l] = acc[l];
    };
    // Only the ends of the line reach past it; the middle reads without clamping (same sums).
    const auto clamped = [n](int j) { return std::clamp(j, 0, n - 1); };
    const auto straight = [](int j) { return j; };
    const int midBegin = std::min(r, n), midEnd = std::max(midBegin, n - r);
    int i = 0;
    for (; i < midBegin; ++i) element(i, clamped);
    for (; i < midEnd; ++i) element(i, straight);
    for (; i < n; ++i) element(i, clamped);
}

// The radii of every sampled kernel (sigma below kBoxFromSigma) taken with their radius known.
template <int L>
void KernelPassOf(const float* in, float* out, int n, const std::vector<float>& w) {
    switch (int(w.size()) / 2) {
        case 1: return KernelPassOf<L, 1>(in, out, n, w);
        case 2: return KernelPassOf<L, 2>(in, out, n, w);
        case 3: return KernelPassOf<L, 3>(in, out, n, w);
        case 4: return KernelPassOf<L, 4>(in, out, n, w);
        case 5: return KernelPassOf<L, 5>(in, out, n, w);
        case 6: return KernelPassOf<L, 6>(in, out, n, w);
        default: return KernelPassOf<L, 0>(in, out, n, w);
    }
}

void KernelPass(const float* in, float* out, int n, int lanes, const std::vector<float>& w) {
    switch (lanes) {
        case 4: return KernelPassOf<4>(in, out, n, w);
        default: break;
    }
    const int r = int(w.size()) / 2;
    for (int i = 0; i < n; ++i) {
        float acc[kLanes] = {};
        for (int k = -r; k <= r; ++k) {
            const float* p = in + size_t(std::clamp(i + k, 0, n - 1)) * lanes;
            const float wk = w[size_t(k + r)];
            for (int l = 0; l < lanes; ++l) acc[l] += wk * p[l];
        }
        float* o = out + size_t(i) * lanes;
        for (int l = 0; l < lanes; ++l) o[l] = acc[l];
    }
}

struct Plan {
    bool boxes = false;
    std::array<int, 3> radii{};
    std::vector<float> kernel;
};

Plan PlanFor(double sigma) {
    Plan p;
    if (sigma >= kBoxFromSigma) {
        // Box widths whose three passes have the variance of the Gaussian (odd widths wl and wl + 2).
        const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
        int wl = int(std::floor(ideal));
        if (wl % 2 == 0) --wl;
        const int wu = wl + 2;
        const double mIdeal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
        const int m = int(std::lround(mIdeal));
        p.boxes = true;
        for (int i = 0; i < 3; ++i) p.radii[size_t(i)] = ((i < m ? wl : wu) - 1) / 2;
        return p;
    }
    const int r = std::max(1, int(std::ceil(3.0 * sigma)));
    p.kernel.resize(size_t(2 * r + 1));
    double total = 0;
    for (int k = -r; k <= r; ++k) total += p.kernel[size_t(k + r)] = float(std::exp(-0.5 * k * k / (sigma * sigma)));
    for (float& v : p.kernel) v = float(v / total);
    return p;
}

// A thread's line buffer `which` (0 to 4), at least `size` floats, its contents left over from
// earlier lines. A band is a few lines: buffers made afresh for each would cost more in page faults
// of fresh memory than a box pass over them.
std::vector<float>& LineBuffer(int which, size_t size) {
    static thread_local std::vector<float> buffers[5];
    std::vector<float>& b = buffers[which];
    if (b.size() < size) b.resize(size);
    return b;
}

// Runs the plan over a line held in a (the result ends in a; b is scratch).
void Line(const Plan& plan, std::vector<float>& a, std::vector<float>& b, int n, int lanes) {
    if (plan.boxes) {
        BoxPass(a.data(), b.data(), n, lanes, plan.radii[0]);
        BoxPass(b.data(), a.data(), n, lanes, plan.radii[1]);
        BoxPass(a.data(), b.data(), n, lanes, plan.radii[2]);
        a.swap(b);
    } else {
        KernelPass(a.data(), b.data(), n, lanes, plan.kernel);
        a.swap(b);
    }
}

#ifdef __SSE2__
// BoxPassOf over lines of 16 lanes (four rows' pixels side by side) with AVX2, the same operations
// per lane.
__attribute__((target("avx2"))) void BoxPass16(const float* in, float* out, int n, int r) {
    const __m256 inv = _mm256_set1_ps(1.0f / float(2 * r + 1)), first = _mm256_set1_ps(float(r + 1));
    __m256 s0 = _mm256_mul_ps(first, _mm256_loadu_ps(in)), s1 = _mm256_mul_ps(first, _mm256_loadu_ps(in + 8));
    for (int k = 1; k <= r; ++k) {
        const float* p = in + size_t(std::min(k, n - 1)) * 16;
        s0 = _mm256_add_ps(s0, _mm256_loadu_ps(p)), s1 = _mm256_add_ps(s1, _mm256_loadu_ps(p + 8));
    }
    for (int i = 0; i < n; ++i) {
        const float* add = in + size_t(std::min(i + r + 1, n - 1)) * 16;
        const float* sub = in + size_t(std::max(i - r, 0)) * 16;
        _mm256_storeu_ps(out + size_t(i) * 16, _mm256_mul_ps(s0, inv));
        _mm256_storeu_ps(out + size_t(i) * 16 + 8, _mm256_mul_ps(s1, inv));
        s0 = _mm256_add_ps(s0, _mm256_sub_ps(_mm256_loadu_ps(add), _mm256_loadu_ps(sub)));
        s1 = _mm256_add_ps(s1, _mm256_sub_ps(_mm256_loadu_ps(add + 8), _mm256_loadu_ps(sub + 8)));
    }
}

// Two BoxPass16 side by side (in by radius r into out, in2 by radius s into out2): four running
// sums in flight rather than two, each lane's operations those of BoxPass16.
__attribute__((target("avx2"))) void BoxPass16Two(const float* in, float* out, int r, const float* in2, float* out2, int s, int n) {
    const __m256 inv = _mm256_set1_ps(1.0f / float(2 * r + 1)), first = _mm256_set1_ps(float(r + 1));
    const __m256 inv2 = _mm256_set1_ps(1.0f / float(2 * s + 1)), first2 = _mm256_set1_ps(float(s + 1));
    __m256 s0 = _mm256_mul_ps(first, _mm256_loadu_ps(in)), s1 = _mm256_mul_ps(first, _mm256_loadu_ps(in + 8));
    __m256 t0 = _mm256_mul_ps(first2, _mm256_loadu_ps(in2)), t1 = _mm256_mul_ps(first2, _mm256_loadu_ps(in2 + 8));
    for (int k = 1; k <= r; ++k) {
        const float* p = in + size_t(std::min(k, n - 1)) * 16;
        s0 = _mm256_add_ps(s0, _mm256_loadu_ps(p)), s1 = _mm256_add_ps(s1, _mm256_loadu_ps(p + 8));
    }
    for (int k = 1; k <= s; ++k) {
        const float* p = in2 + size_t(std::min(k, n - 1)) * 16;
        t0 = _mm256_add_ps(t0, _mm256_loadu_ps(p)), t1 = _mm256_add_ps(t1, _mm256_loadu_ps(p + 8));
    }
    for (int i = 0; i < n; ++i) {
        const float* add = in + size_t(std::min(i + r + 1, n - 1)) * 16;
        const float* sub = in + size_t(std::max(i - r, 0)) * 16;
        const float* add2 = in2 + size_t(std::min(i + s + 1, n - 1)) * 16;
        const float* sub2 = in2 + size_t(std::max(i - s, 0)) * 16;
        _mm256_storeu_ps(out + size_t(i) * 16, _mm256_mul_ps(s0, inv));
        _mm256_storeu_ps(out + size_t(i) * 16 + 8, _mm256_mul_ps(s1, inv));
        _mm256_storeu_ps(out2 + size_t(i) * 16, _mm256_mul_ps(t0, inv2));
        _mm256_storeu_ps(out2 + size_t(i) * 16 + 8, _mm256_mul_ps(t1, inv2));
        s0 = _mm256_add_ps(s0, _mm256_sub_ps(_mm256_loadu_ps(add), _mm256_loadu_ps(sub)));
        s1 = _mm256_add_ps(s1, _mm256_sub_ps(_mm256_loadu_ps(add + 8), _mm256_loadu_ps(sub + 8)));
        t0 = _mm256_add_ps(t0, _mm256_sub_ps(_mm256_loadu_ps(add2), _mm256_loadu_ps(sub2)));
        t1 = _mm256_add_ps(t1, _mm256_sub_ps(_mm256_loadu_ps(add2 + 8), _mm256_loadu_ps(sub2 + 8)));
    }
}

// KernelPass16's pixel i, its taps clamped to the line (wt: the kernel's middle weight).
__attribute__((target("avx2"), always_inline)) inline void KernelPixel16(const float* in, float* out, int n, int i, int r, const float* wt) {
        __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
        for (int k = -r; k <= r; ++k) {
            const float* p = in + size_t(std::clamp(i + k, 0, n - 1)) * 16;
            const __m256 wk = _mm256_set1_ps(wt[k]);
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(wk, _mm256_loadu_ps(p)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(wk, _mm256_loadu_ps(p + 8)));
        }
        _mm256_storeu_ps(out + size_t(i) * 16, a0);
        _mm256_storeu_ps(out + size_t(i) * 16 + 8, a1);
}

// KernelPassOf over lines of 16 lanes with AVX2, the same operations per lane; two pixels at a
// time first (four sums in flight), the pixels whose taps all lie in the line without clamping.
// R, when above 0, is the kernel's radius known to the compiler (so that its taps can unroll).
template <int R>
__attribute__((target("avx2"))) void KernelPass16Of(const float* in, float* out, int n, const std::vector<float>& w) {
    const int r = R > 0 ? R : int(w.size()) / 2;
    const float* wt = w.data() + r;
    int i = 0;
    // The first r pixels (or all of a short line) with clamping, the middle straight, the rest
    // below with clamping again.
    const int midBegin = std::min(r, n), midEnd = std::max(midBegin, n - r);
    for (; i < midBegin; ++i) KernelPixel16(in, out, n, i, r, wt);
    for (; i + 2 <= midEnd; i += 2) {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, b0 = a0, b1 = a0;
        const float* p = in + size_t(i - r) * 16;
        for (int k = 0; k <= 2 * r; ++k, p += 16) {
            const __m256 wk = _mm256_set1_ps(wt[k - r]);
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(wk, _mm256_loadu_ps(p)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(wk, _mm256_loadu_ps(p + 8)));
            b0 = _mm256_add_ps(b0, _mm256_mul_ps(wk, _mm256_loadu_ps(p + 16)));
            b1 = _mm256_add_ps(b1, _mm256_mul_ps(wk, _mm256_loadu_ps(p + 24)));
        }
        _mm256_storeu_ps(out + size_t(i) * 16, a0);
        _mm256_storeu_ps(out + size_t(i) * 16 + 8, a1);
        _mm256_storeu_ps(out + size_t(i) * 16 + 16, b0);
        _mm256_storeu_ps(out + size_t(i) * 16 + 24, b1);
    }
    for (; i < n; ++i) KernelPixel16(in, out, n, i, r, wt);
}

__attribute__((target("avx2"))) void KernelPass16(const float* in, float* out, int n, const std::vector<float>& w) {
    switch (int(w.size()) / 2) {
        case 1: return KernelPass16Of<1>(in, out, n, w);
        case 2: return KernelPass16Of<2>(in, out, n, w);
        case 3: return KernelPass16Of<3>(in, out, n, w);
        case 4: return KernelPass16Of<4>(in, out, n, w);
        case 5: return KernelPass16Of<5>(in, out, n, w);
        case 6: return KernelPass16Of<6>(in, out, n, w);
        default: return KernelPass16Of<0>(in, out, n, w);
    }
}

// HorizontalPass's rows y .. y + count - 1 (count 1 to 4) with AVX2: the rows side by side in one
// line of 16 lanes a pixel (four each, missing rows taking the last one's place), so that four
// rows' running sums advance together; each lane's operations are Line's, so the same bytes.
// Rows4In lays the rows out in a (16 w floats), Run16 runs a plan over them, Rows4Out rounds the
// result to the rows' bytes.
// Rows4InOf lays out n pixels of the four rows (rows[k] pointing at the first of them).
__attribute__((target("avx2"))) void Rows4InOf(const uint32_t* const from[4], int n, float* a) {
    const uint32_t* const rows[4] = {from[0], from[1], from[2], from[3]};  // held in registers
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < 2; ++p) {
            const __m128i two = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(rows[2 * p][i])), _mm_cvtsi32_si128(int(rows[2 * p + 1][i])));
            _mm256_storeu_ps(a + size_t(i) * 16 + 8 * p, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two)));
        }
}

__attribute__((target("avx2"))) void Rows4In(const View& in, int y, int count, float* a) {
    const uint32_t* rows[4];
    for (int k = 0; k < 4; ++k) rows[k] = in.Row(y + std::min(k, count - 1));
    Rows4InOf(rows, in.w, a);
}

// The plan over the line a of w pixels into b, c scratch (c may be a, which then changes); answers
// b, which holds the result.
__attribute__((target("avx2"))) float* Run16(const Plan& plan, const float* a, float* b, float* c, int w) {
    if (plan.boxes) {
        BoxPass16(a, b, w, plan.radii[0]);
        BoxPass16(b, c, w, plan.radii[1]);
        BoxPass16(c, b, w, plan.radii[2]);
    } else {
        KernelPass16(a, b, w, plan.kernel);
    }
    return b;
}

// Run16 of two plans over the line a of w pixels: the first's result into b, the second's into d
// (c and e scratch). Two box plans run their passes side by side (BoxPass16Two).
__attribute__((target("avx2"))) void Run16Two(const Plan& first, const Plan& second, const float* a, float* b, float* c, float* d, float* e, int w) {
    if (!first.boxes || !second.boxes) {
        Run16(first, a, b, c, w);
        Run16(second, a, d, e, w);
        return;
    }
    BoxPass16Two(a, b, first.radii[0], a, d, second.radii[0], w);
    BoxPass16Two(b, c, first.radii[1], d, e, second.radii[1], w);
    BoxPass16Two(c, b, first.radii[2], e, d, second.radii[2], w);
}

// Rows4OutOf rounds n pixels into the count rows (dst[k] pointing at the first of them).
__attribute__((target("avx2"))) void Rows4OutOf(const float* b, uint32_t* const rows[4], int count, int w) {
    uint32_t* const dst[4] = {rows[0], rows[1], rows[2], rows[3]};  // held in registers
    int i = 0;
    // Four pixels at a time: packed, each row's four pixels end side by side (rows 2 p and 2 p + 1
    // in the lower and upper halves), one store a row.
    for (; i + 4 <= w; i += 4)
        for (int p = 0; p < 2; ++p) {
            const float* q = b + size_t(i) * 16 + 8 * p;
            const __m256i v0 = Byte8(_mm256_loadu_ps(q)), v1 = Byte8(_mm256_loadu_ps(q + 16));
            const __m256i v2 = Byte8(_mm256_loadu_ps(q + 32)), v3 = Byte8(_mm256_loadu_ps(q + 48));
            const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v0, v1), _mm256_packs_epi32(v2, v3));
            if (2 * p < count) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[2 * p] + i), _mm256_castsi256_si128(bytes));
            if (2 * p + 1 < count) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[2 * p + 1] + i), _mm256_extracti128_si256(bytes, 1));
        }
    for (; i < w; ++i)
        for (int p = 0; p < 2; ++p) {
            const __m256i v = Byte8(_mm256_loadu_ps(b + size_t(i) * 16 + 8 * p));
            const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v, v), _mm256_setzero_si256());
            // The row's pixel in the lower half, the next row's in the upper.
            if (2 * p < count) dst[2 * p][i] = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes)));
            if (2 * p + 1 < count) dst[2 * p + 1][i] = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
        }
}

__attribute__((target("avx2"))) void Rows4Out(const float* b, const Rows& out, int y, int count, int w) {
    uint32_t* dst[4];
    for (int k = 0; k < 4; ++k) dst[k] = out.Row(y + std::min(k, count - 1));
    Rows4OutOf(b, dst, count, w);
}

// Rows4In of the four rows from y (count of them) of a picture held straight: eight pixels of the
// four rows at a time premultiplied into the line, the last few premultiplied into a thread's line
// first (a stretch at a time while it is in the nearest cache).
constexpr int kStretch = 256;
__attribute__((target("avx2"))) void Rows4InStraight(const StraightRows& straight, int y, int count, float* a) {
    const uint32_t* colours[4];
    const uchar* levels[4];
    for (int k = 0; k < 4; ++k) {
        const int row = y + std::min(k, count - 1);
        colours[k] = straight.colours.Row(row);
        levels[k] = straight.levels + qsizetype(row) * straight.levelStride;
    }
    const int done = PremultipliedLanes16(colours, levels, straight.w, a);
    uint32_t* lines = PixelLine(size_t(kStretch) * 4);
    for (int from = done; from < straight.w; from += kStretch) {
        const int n = std::min(kStretch, straight.w - from);
        const uint32_t* rows[4];
        for (int k = 0; k < 4; ++k) {
            uint32_t* line = lines + size_t(k) * kStretch;
            if (k < count) straight.Row(y + k, from, n, line);
            rows[k] = lines + size_t(std::min(k, count - 1)) * kStretch;
        }
        Rows4InOf(rows, n, a + size_t(from) * 16);
    }
}
#endif

// The plan along each row of in (h rows) into out. With straight, in is a picture's colours and
// straight its rows premultiplied as they are read; with placed (out's rows), each row is made a
// picture's colours and levels as soon as it is written.
void HorizontalPassOf(const View& in, const StraightRows* straight, const Rows& out, const PlacedRows* placed, const Plan& plan, int h) {
    const int w = in.w;
    const bool four = EightAtOnce(in);
    ForRows(h, w, [&](int first, int end) {
#ifdef __SSE2__
        if (four) {
            float* a = LineBuffer(0, size_t(w) * 16).data();
            float* b = LineBuffer(1, size_t(w) * 16).data();
            // A placed result is un-premultiplied a stretch of the four rows at a time, while it
            // is in the nearest cache.
            for (int y = first; y < end; y += 4) {
                const int count = std::min(4, end - y);
                if (straight) Rows4InStraight(*straight, y, count, a);
                else Rows4In(in, y, count, a);
                const float* result = Run16(plan, a, b, a, w);
                if (!placed) {
                    Rows4Out(result, out, y, count, w);
                    continue;
                }
                for (int from = 0; from < w; from += kStretch) {
                    const int n = std::min(kStretch, w - from);
                    uint32_t* dst[4];
                    for (int k = 0; k < 4; ++k) dst[k] = out.Row(y + std::min(k, count - 1)) + from;
                    Rows4OutOf(result + size_t(from) * 16, dst, count, n);
                    for (int k = 0; k < count; ++k) placed->Finish(y + k, from, n);
                }
            }
            return;
        }
#endif
        std::vector<float>& a = LineBuffer(0, size_t(w) * 4);
        std::vector<float>& b = LineBuffer(1, size_t(w) * 4);
        uint32_t* line = straight ? PixelLine(size_t(w)) : nullptr;
        for (int y = first; y < end; ++y) {
            if (straight) straight->Row(y, line);
            const uchar* s = reinterpret_cast<const uchar*>(straight ? line : in.Row(y));
            for (int i = 0; i < w * 4; ++i) a[size_t(i)] = s[i];
            Line(plan, a, b, w, 4);
            uchar* d = reinterpret_cast<uchar*>(out.Row(y));
            for (int i = 0; i < w * 4; ++i) d[i] = ToByte(a[size_t(i)]);
            if (placed) placed->Finish(y, 0, w);
        }
    });
}

void HorizontalPass(const QImage& src, QImage& dst, const Plan& plan) {
    HorizontalPassOf(View(src), nullptr, Rows(dst), nullptr, plan, src.height());
}

// A running box's step over a row of lanes (ColumnStream::Step): out = sum inv, then sum moves
// on by row a less row b. AVX2 eight lanes at a time, the same operations per lane; answers the
// lanes done.
#ifdef __SSE2__
template <typename Lane>
__attribute__((target("avx2"))) int Step8(float* out, float* sum, const Lane* a, const Lane* b, float inv, int lanes) {
    const __m256 k = _mm256_set1_ps(inv);
    int j = 0;
    for (; j + 8 <= lanes; j += 8) {
        const __m256 s = _mm256_loadu_ps(sum + j);
        _mm256_storeu_ps(out + j, _mm256_mul_ps(s, k));
        _mm256_storeu_ps(sum + j, _mm256_add_ps(s, _mm256_sub_ps(Floats8(a + j), Floats8(b + j))));
    }
    return j;
}

// ColumnStream::Taps for eight lanes at a time, of rows widened to floats (a byte's float is
// exact): each group of eight lanes sums all its taps in a register (acc from 0, each tap's weight
// times the row's value added in the taps' order, so the same sums), four groups side by side
// (four sums in flight rather than one waiting on the last add). rows[t]: tap t's row; answers the
// lanes done.
__attribute__((target("avx2"))) int TapsOfFloats8(float* acc, const float* const* rows, const float* w, int taps, int lanes) {
    int j = 0;
    for (; j + 32 <= lanes; j += 32) {
        __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        for (int t = 0; t < taps; ++t) {
            const __m256 wt = _mm256_set1_ps(w[t]);
            const float* r = rows[t] + j;
            s0 = _mm256_add_ps(s0, _mm256_mul_ps(wt, _mm256_loadu_ps(r)));
            s1 = _mm256_add_ps(s1, _mm256_mul_ps(wt, _mm256_loadu_ps(r + 8)));
            s2 = _mm256_add_ps(s2, _mm256_mul_ps(wt, _mm256_loadu_ps(r + 16)));
            s3 = _mm256_add_ps(s3, _mm256_mul_ps(wt, _mm256_loadu_ps(r + 24)));
        }
        _mm256_storeu_ps(acc + j, s0);
        _mm256_storeu_ps(acc + j + 8, s1);
        _mm256_storeu_ps(acc + j + 16, s2);
        _mm256_storeu_ps(acc + j + 24, s3);
    }
    for (; j + 8 <= lanes; j += 8) {
        __m256 sum = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t) sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(w[t]), _mm256_loadu_ps(rows[t] + j)));
        _mm256_storeu_ps(acc + j, sum);
    }
    return j;
}

// Whole groups of eight of n bytes as floats into f; answers how many were done.
__attribute__((target("avx2"))) int Widened8(const uchar* b, float* f, int n) {
    int j = 0;
    for (; j + 8 <= n; j += 8) _mm256_storeu_ps(f + j, Floats8(b + j));
    return j;
}
#endif

// Float rows of the sampled kernels' column taps, a thread's (the streams in use on a thread, at
// most two at once, keep one each; a band is a few rows, and rows made afresh for each would cost
// more in page faults than the taps).
struct TapRowsPool {
    std::vector<float> rows[2];
    int used = 0;
};
inline thread_local TapRowsPool tapRowsPool;

// The plan run down a band of columns of a picture, one row after another (the rows of the picture
// are read and the results handed on in order, so that the columns' pass touches the picture as a
// row pass does). Each lane's operations are those of Line over its column, in their order, so the
// same values: a sampled kernel sums its taps over the rows about the row; three box passes keep
// their running sums across the band, each pass reading the rows of the one before from a ring
// that holds the rows its window spans.
constexpr int kBand = 128;  // columns of a band of the columns' pass
constexpr int kAhead = 8;   // rows a band's pass asks for before it reads them
constexpr int kKernelRows = 16;  // rows of a piece of a sampled kernel's column pass over whole rows

// Down a band of columns a result's rows lie a picture's width apart, which the processor does not
// foresee: pixels x0 .. x0 + cols - 1 of row y, to be written a few rows on, asked for now.
inline void AskToWrite(const Rows& o, int y, int x0, int cols) {
    const uchar* ahead = reinterpret_cast<const uchar*>(o.Row(y) + x0);
    for (int j = 0; j < 4 * cols; j += 64) __builtin_prefetch(ahead + j, 1);
}

// The same for reading: pixels x0 .. x0 + cols - 1 of row y of a picture, to be read a few rows on.
inline void AskToRead(const View& in, int y, int x0, int cols) {
    const uchar* ahead = reinterpret_cast<const uchar*>(in.Row(y) + x0);
    for (int j = 0; j < 4 * cols; j += 64) __builtin_prefetch(ahead + j);
}

class ColumnStream {
public:
    ColumnStream(const View& in, const Plan& plan, int x0, int cols)
        : m_in(in), m_plan(plan), m_lanes(4 * cols), m_x0(x0), m_n(in.h), m_eight(EightAtOnce(in)) {
        m_out.resize(size_t(m_lanes));
        if (!plan.boxes) {
            // With AVX2 each row of the picture a kernel's taps read is widened to floats once (a
            // ring of as many rows as taps), not once per tap.
            if (m_eight) {
                const size_t taps = plan.kernel.size();
                m_tapRows = tapRowsPool.used < 2 ? &tapRowsPool.rows[tapRowsPool.used++] : &m_ownTapRows;
                if (m_tapRows->size() < taps * size_t(m_lanes)) m_tapRows->resize(taps * size_t(m_lanes));
                m_tapOf.assign(taps, -1);
            }
            return;
        }
        for (int p = 0; p < 3; ++p) {
            Pass& pass = m_passes[p];
            pass.r = plan.radii[size_t(p)];
            pass.inv = 1.0f / float(2 * pass.r + 1);
            pass.sum.resize(size_t(m_lanes));
        }
        // Pass p reads the rows of pass p - 1 (pass 0 the picture's): a ring spanning its window.
        for (int p = 1; p < 3; ++p) m_rings[p - 1].Make(2 * m_passes[p].r + 3, m_lanes);
    }

    ~ColumnStream() {
        if (m_tapRows && m_tapRows != &m_ownTapRows) --tapRowsPool.used;
    }
    ColumnStream(const ColumnStream&) = delete;
    ColumnStream& operator=(const ColumnStream&) = delete;

    // Row y's values of a sampled kernel's plan, in any order of rows.
    const float* KernelRow(int y) {
        Taps(y);
        return m_out.data();
    }

    // The next row's values: 4 cols floats (blue, green, red, alpha of each pixel).
    const float* Next() {
        if (!m_plan.boxes) {
            Taps(m_made++);
            return m_out.data();
        }
        // Each pass steps as soon as the rows it reads exist, the last one first; the others make
        // rows only when a later pass waits for them.
        for (;;) {
            if (Ready(2)) {
                if (Step(2, m_out.data())) return m_out.data();
            } else if (Ready(1)) {
                Step(1, m_rings[1].Row(m_passes[1].next));
            } else {
                Step(0, m_rings[0].Row(m_passes[0].next));
            }
        }
    }

private:
    struct Pass {
        int r = 0;
        float inv = 1;
        std::vector<float> sum;
        bool started = false;
        int next = 0;  // the next row it makes
    };
    struct Ring {
        void Make(int rows, int lanes) {
            m_rows = rows, m_lanes = lanes;
            m_data.resize(size_t(rows) * size_t(lanes));
        }
        float* Row(int y) { return m_data.data() + size_t(y % m_rows) * size_t(m_lanes); }
        int m_rows = 1, m_lanes = 0;
        std::vector<float> m_data;
    };

    // Whether pass p can make its next row: the rows it reads (of pass p - 1) exist.
    bool Ready(int p) const {
        if (p == 0) return true;
        const Pass& pass = m_passes[p];
        const int need = pass.started ? std::min(pass.next + pass.r + 1, m_n - 1) : std::min(pass.r, m_n - 1);
        return m_passes[p - 1].next > need;
    }

    // op(lanes, at) with at(j) the value of lane j of row y of pass p's input (the picture's bytes
    // for pass 0).
    template <class Op>
    void Input(int p, int y, Op op) {
        const int lanes = m_lanes;
        if (p == 0) {
            const uchar* b = reinterpret_cast<const uchar*>(m_in.Row(y) + m_x0);
            op(lanes, [b](int j) { return float(b[j]); });
        } else {
            const float* f = m_rings[p - 1].Row(y);
            op(lanes, [f](int j) { return f[j]; });
        }
    }

    // BoxPassOf's steps for pass p, one row: the start of its sum before its first row, then its
    // row into out and the sum moved on. False when it only started its sum (a later pass, which
    // then waits for its rows again).
    bool Step(int p, float* out) {
        Pass& pass = m_passes[p];
        float* sum = pass.sum.data();
        const int n = m_n, r = pass.r;
        if (!pass.started) {
            pass.started = true;
            const float first = float(r + 1);
            Input(p, 0, [&](int lanes, auto at) {
                for (int j = 0; j < lanes; ++j) sum[j] = first * at(j);
            });
            for (int k = 1; k <= r; ++k)
                Input(p, std::min(k, n - 1), [&](int lanes, auto at) {
                    for (int j = 0; j < lanes; ++j) sum[j] += at(j);
                });
            if (p > 0) return false;
        }
        const int i = pass.next++;
        const float inv = pass.inv;
        const int add = std::min(i + r + 1, n - 1), sub = std::max(i - r, 0);
        const int lanes = m_lanes;
        int j = 0;
        if (p == 0) {
            const uchar* a = reinterpret_cast<const uchar*>(m_in.Row(add) + m_x0);
            // The band's row a few rows on, asked for now: down a band the rows lie a picture's
            // width apart, which the processor does not read ahead.
            const uchar* ahead = reinterpret_cast<const uchar*>(m_in.Row(std::min(add + kAhead, n - 1)) + m_x0);
            for (int j = 0; j < lanes; j += 64) __builtin_prefetch(ahead + j);
            const uchar* b = reinterpret_cast<const uchar*>(m_in.Row(sub) + m_x0);
#ifdef __SSE2__
            if (m_eight) j = Step8(out, sum, a, b, inv, lanes);
#endif
            for (; j < lanes; ++j) {
                out[j] = sum[j] * inv;
                sum[j] += float(a[j]) - float(b[j]);
            }
        } else {
            const float* a = m_rings[p - 1].Row(add);
            const float* b = m_rings[p - 1].Row(sub);
#ifdef __SSE2__
            if (m_eight) j = Step8(out, sum, a, b, inv, lanes);
#endif
            for (; j < lanes; ++j) {
                out[j] = sum[j] * inv;
                sum[j] += a[j] - b[j];
            }
        }
        return true;
    }

    // KernelPassOf's sum for row y.
    void Taps(int y) {
        const std::vector<float>& w = m_plan.kernel;
        const int r = int(w.size()) / 2;
        float* acc = m_out.data();
        const int lanes = m_lanes;
        const uchar* rows[kMaxTaps];
        for (int k = -r; k <= r; ++k) rows[k + r] = reinterpret_cast<const uchar*>(m_in.Row(std::clamp(y + k, 0, m_n - 1)) + m_x0);
        if (m_lanes <= 4 * kBand) {
            // A band's rows a few rows on, asked for now (Step's).
            const uchar* ahead = reinterpret_cast<const uchar*>(m_in.Row(std::min(y + r + kAhead, m_n - 1)) + m_x0);
            for (int j = 0; j < lanes; j += 64) __builtin_prefetch(ahead + j);
        }
        int from = 0;
#ifdef __SSE2__
        if (m_tapRows) {
            // Each row in its slot of the ring (a window's rows are consecutive: distinct slots).
            const int taps = 2 * r + 1;
            const float* widened[kMaxTaps];
            for (int k = -r; k <= r; ++k) {
                const int row = std::clamp(y + k, 0, m_n - 1), slot = row % taps;
                float* f = m_tapRows->data() + size_t(slot) * size_t(lanes);
                if (m_tapOf[size_t(slot)] != row) {
                    const uchar* b = rows[k + r];
                    for (int j = Widened8(b, f, lanes); j < lanes; ++j) f[j] = float(b[j]);
                    m_tapOf[size_t(slot)] = row;
                }
                widened[k + r] = f;
            }
            from = TapsOfFloats8(acc, widened, w.data(), taps, lanes);
        }
#endif
        for (int j = from; j < lanes; ++j) acc[j] = 0.0f;
        for (int k = -r; k <= r; ++k) {
            const uchar* b = rows[k + r];
            const float wk = w[size_t(k + r)];
            for (int j = from; j < lanes; ++j) acc[j] += wk * float(b[j]);
        }
    }

    const View& m_in;
    const Plan& m_plan;
    int m_lanes, m_x0, m_n;
    bool m_eight;  // eight lanes at a time with AVX2
    int m_made = 0;
    Pass m_passes[3];
    Ring m_rings[2];
    std::vector<float> m_out;
    std::vector<float>* m_tapRows = nullptr;  // a sampled kernel's widened rows (tapRowsPool's or m_ownTapRows)
    std::vector<float> m_ownTapRows;
    std::vector<int> m_tapOf;  // the picture's row each slot of m_tapRows holds (-1: none)
};


// The column pass. finish(y, x0, cols, q) takes each row of a band of columns: `cols` pixels from
// column x0, four floats each (blue, green, red, alpha). The bands are spread over the pool.
template <class Finish>
void VerticalPass(const QImage& src, const Plan& plan, Finish finish) {
    const View in(src);
    const int w = src.width();
    const int h = src.height();
    if (!plan.boxes) {
        // A sampled kernel needs no running sums: whole rows, each the taps of a few rows about it,
        // which the processor reads ahead as it reads a row pass's rows (pieces of kKernelRows, so
        // that the rows a piece widens for its taps are mostly its own).
        PicEditBands::Run(h, kKernelRows, int64_t(w) * int64_t(plan.kernel.size()) / 4, [&](int first, int end) {
            ColumnStream rows(in, plan, 0, w);
            for (int y = first; y < end; ++y) finish(y, 0, w, rows.KernelRow(y));
        }, nullptr, {});
        return;
    }
    const int bands = (w + kBand - 1) / kBand;
    PicEditBands::Run(bands, 1, int64_t(kBand) * h, [&](int first, int end) {
        for (int s = first; s < end; ++s) {
            const int x0 = s * kBand;
            const int cols = std::min(kBand, w - x0);
            ColumnStream column(in, plan, x0, cols);
            for (int y = 0; y < h; ++y) finish(y, x0, cols, column.Next());
        }
    }, nullptr, {});
}

#ifdef __SSE2__
// Eight pixels' blurred components (blue, green, red, alpha floats of each, in order) rounded to
// bytes by ToByte, as eight packed pixels.
__attribute__((target("avx2"))) inline __m256i BlurredBytes8(const float* q) {
    const __m256i b0 = Byte8(_mm256_loadu_ps(q)), b1 = Byte8(_mm256_loadu_ps(q + 8));
    const __m256i b2 = Byte8(_mm256_loadu_ps(q + 16)), b3 = Byte8(_mm256_loadu_ps(q + 24));
    // Packing works within each half: pixels 0, 2, 4, 6 end in the lower one, 1, 3, 5, 7 in the upper.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(b0, b1), _mm256_packs_epi32(b2, b3));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// The blurred values of whole groups of eight of `cols` pixels rounded to bytes into d; answers
// how many were done.
__attribute__((target("avx2"))) int BlurredRow8(const float* q, uint32_t* d, int cols) {
    int i = 0;
    for (; i + 8 <= cols; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), BlurredBytes8(q + 4 * i));
    return i;
}

// The same made a picture's colours into d and their levels into m (PlacedRows::Finish's bytes).
__attribute__((target("avx2"))) int BlurredPlacedRow8(const float* q, uint32_t* d, uchar* m, int cols) {
    __m256i last = _mm256_set1_epi32(-1);
    __m256 k = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= cols; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), PlacedPixelsAlong8(BlurredBytes8(q + 4 * i), m + i, last, k));
    return i;
}
#endif

// The column pass into the rows out; with placed (out's rows), each stretch of a row is made a
// picture's colours and levels as soon as it is written.
void VerticalPass(const QImage& src, const Rows& out, const Plan& plan, const PlacedRows* placed = nullptr) {
    const bool eight = EightAtOnce(View(src));
    const int last = src.height() - 1, w = src.width();
    VerticalPass(src, plan, [&](int y, int x0, int cols, const float* q) {
        if (cols < w) AskToWrite(out, std::min(y + kAhead, last), x0, cols);
        int i = 0;
#ifdef __SSE2__
        // Placed, the eights come out as the result's colours and levels; the rest is placed below.
        if (eight) {
            i = placed ? BlurredPlacedRow8(q, out.Row(y) + x0, placed->levelBits + qsizetype(y) * placed->levelStride + x0, cols)
                       : BlurredRow8(q, out.Row(y) + x0, cols);
        }
#endif
        uchar* p = reinterpret_cast<uchar*>(out.Row(y) + x0);
        for (int l = 4 * i; l < cols * 4; ++l) p[l] = ToByte(q[l]);
        if (!placed) return;
        // Down a band of columns the levels' rows lie their width apart: asked for a few rows ahead.
        uchar* ahead = placed->levelBits + qsizetype(std::min(y + kAhead, last)) * placed->levelStride + x0;
        for (int j = 0; j < cols; j += 64) __builtin_prefetch(ahead + j, 1);
        if (i < cols) placed->Finish(y, x0 + i, cols - i);
    });
}

void VerticalPass(const QImage& src, QImage& dst, const Plan& plan) { VerticalPass(src, Rows(dst), plan); }

// Two Gaussian blurs of one picture (plans first and second) in the same passes: each row and
// then each band of columns is run down for both, and neither blurred picture is
// kept. finish(y, x0, cols, one, two) takes each row of a band: `cols` pixels from column x0,
// four floats each (blue, green, red, alpha) of the first blur and of the second. Each blur's
// values are those of GaussianBlur before its rounding (the same operations per lane).
// With straight, src is a picture's colours and straight its rows premultiplied as they are read.
template <class Finish>
void TwoBlurs(const QImage& src, const Plan& first, const Plan& second, Finish finish, const StraightRows* straight = nullptr) {
    const View in(src);
    const int w = src.width();
    const int h = src.height();
    QImage across[2] = {NewLike(src), NewLike(src)};
    const Rows rowsOut[2] = {Rows(across[0]), Rows(across[1])};
    const bool four = EightAtOnce(in);
    ForRows(h, int64_t(w) * 2, [&](int begin, int end) {
#ifdef __SSE2__
        if (four) {
            // The rows laid out once for both plans (a stays as it is).
            float* a = LineBuffer(0, size_t(w) * 16).data();
            float* b = LineBuffer(1, size_t(w) * 16).data();
            float* c = LineBuffer(2, size_t(w) * 16).data();
            float* d = LineBuffer(3, size_t(w) * 16).data();
            float* e = LineBuffer(4, size_t(w) * 16).data();
            for (int y = begin; y < end; y += 4) {
                const int count = std::min(4, end - y);
                if (straight) Rows4InStraight(*straight, y, count, a);
                else Rows4In(in, y, count, a);
                Run16Two(first, second, a, b, c, d, e, w);
                Rows4Out(b, rowsOut[0], y, count, w);
                Rows4Out(d, rowsOut[1], y, count, w);
            }
            return;
        }
#endif
        std::vector<float>& a = LineBuffer(0, size_t(w) * 4);
        std::vector<float>& b = LineBuffer(1, size_t(w) * 4);
        std::vector<float>& c = LineBuffer(2, size_t(w) * 4);
        std::vector<float>& d = LineBuffer(3, size_t(w) * 4);
        uint32_t* line = straight ? PixelLine(size_t(w)) : nullptr;
        for (int y = begin; y < end; ++y) {
            if (straight) straight->Row(y, line);
            const uchar* s = reinterpret_cast<const uchar*>(straight ? line : in.Row(y));
            for (int i = 0; i < w * 4; ++i) a[size_t(i)] = c[size_t(i)] = s[i];
            Line(first, a, b, w, 4);
            Line(second, c, d, w, 4);
            uchar* p = reinterpret_cast<uchar*>(rowsOut[0].Row(y));
            uchar* q = reinterpret_cast<uchar*>(rowsOut[1].Row(y));
            for (int i = 0; i < w * 4; ++i) p[i] = ToByte(a[size_t(i)]);
            for (int i = 0; i < w * 4; ++i) q[i] = ToByte(c[size_t(i)]);
        }
    });
    const View down[2] = {View(across[0]), View(across[1])};
    if (!first.boxes && !second.boxes) {
        // Two sampled kernels: whole rows (VerticalPass).
        PicEditBands::Run(h, kKernelRows, int64_t(w) * int64_t(first.kernel.size() + second.kernel.size()) / 4, [&](int begin, int end) {
            ColumnStream one(down[0], first, 0, w), two(down[1], second, 0, w);
            for (int y = begin; y < end; ++y) {
                const float* a = one.KernelRow(y);
                finish(y, 0, w, a, two.KernelRow(y));
            }
        }, nullptr, {});
        return;
    }
    const int bands = (w + kBand - 1) / kBand;
    PicEditBands::Run(bands, 1, int64_t(kBand) * h * 2, [&](int begin, int end) {
        for (int s = begin; s < end; ++s) {
            const int x0 = s * kBand;
            const int cols = std::min(kBand, w - x0);
            ColumnStream one(down[0], first, x0, cols), two(down[1], second, x0, cols);
            for (int y = 0; y < h; ++y) {
                const float* a = one.Next();
                finish(y, x0, cols, a, two.Next());
            }
        }
    }, nullptr, {});
}

#ifdef __SSE2__
// No eight-at-once form of a mix.
struct NoMix8 {};

// d[i] = mix8(s[i .. i + 7], the blurred pixels) for whole groups of eight of the `cols` pixels;
// answers how many were done.
template <class Mix8>
__attribute__((target("avx2"))) int CombineRow8(const float* q, const uint32_t* s, uint32_t* d, int cols, const Mix8& mix8) {
    int i = 0;
    for (; i + 8 <= cols; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), mix8(pixels, BlurredBytes8(q + 4 * i)));
    }
    return i;
}
#endif

// fn(pixel of `with`, pixel of src's Gaussian blur) for each pixel, in the blur's last pass (no
// blurred picture is kept); `with` has src's size. With AVX2, mix8 (unless NoMix8) takes eight
// such pairs at once, the operations of fn lane by lane.
template <class Fn, class Mix8 = NoMix8>
QImage BlurCombined(const QImage& with, const QImage& src, double sigma, Fn fn, Mix8 mix8 = {}) {
    if (!(sigma >= 0.25)) return CombinePixels(with, src, fn);
    const Plan plan = PlanFor(sigma);
    QImage tmp = NewLike(src);
    HorizontalPass(src, tmp, plan);
    QImage out = NewLike(src);
    const View orig(with);
    const Rows o(out);
#ifdef __SSE2__
    const bool eight = !std::is_same_v<Mix8, NoMix8> && EightAtOnce(orig);
#endif
    const int last = src.height() - 1;
    VerticalPass(tmp, plan, [&](int y, int x0, int cols, const float* q) {
        const uint32_t* s = orig.Row(y) + x0;
        uint32_t* d = o.Row(y) + x0;
        if (cols < orig.w) {
            // Down a band of columns: the picture's and the result's rows a few rows on asked for.
            const int next = std::min(y + kAhead, last);
            AskToRead(orig, next, x0, cols);
            AskToWrite(o, next, x0, cols);
        }
        int i = 0;
#ifdef __SSE2__
        if constexpr (!std::is_same_v<Mix8, NoMix8>)
            if (eight) i = CombineRow8(q, s, d, cols, mix8);
#endif
        for (; i < cols; ++i) {
            const float* l = q + 4 * i;
            const uint32_t blurred = uint32_t(ToByte(l[0])) | (uint32_t(ToByte(l[1])) << 8) | (uint32_t(ToByte(l[2])) << 16) |
                                     (uint32_t(ToByte(l[3])) << 24);
            d[i] = fn(s[i], blurred);
        }
    });
    return out;
}

template <class Fn, class Mix8 = NoMix8>
QImage BlurCombined(const QImage& src, double sigma, Fn fn, Mix8 mix8 = {}) {
    return BlurCombined(src, src, sigma, fn, mix8);
}

// mix(component, its blur) for each of the four components of each pixel (premultiplied, 0 to
// 255; the blur rounded to bytes first, as BlurCombined hands it), packed: with SSE2 the four in
// one vector, mix taking and giving vectors (the same operations per lane, so the same bytes as
// the components one at a time); Mix8 (a Mix8Of) the same for eight pixels' channels at once.
template <class Mix, class Mix8 = NoMix8>
QImage BlurMixed(const QImage& src, double sigma, Mix mix, Mix8 mix8 = {}) {
#ifdef __SSE2__
    return BlurCombined(
        src, sigma, [&mix](uint32_t pixel, uint32_t blurred) { return PackLanes(mix(UnpackLanes(pixel), UnpackLanes(blurred))); }, mix8);
#else
    return BlurCombined(src, sigma, [&mix](uint32_t pixel, uint32_t blurred) {
        const Px p = Unpack(pixel), q = Unpack(blurred);
        return Pack(mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a));
    });
#endif
}

#ifdef __SSE2__
// A mix of each channel of eight pixels with its blur (Channel(c, g) on eight lanes), packed. The
// channels one by one, their shifts constants (a loop over them kept its values in memory).
template <class Channel>
struct Mix8Of {
    Channel channel;
    __attribute__((target("avx2"))) __m256i operator()(__m256i pixels, __m256i blurred) const {
        const __m256 v[4] = {channel(ChannelOf8(pixels, 0), ChannelOf8(blurred, 0)), channel(ChannelOf8(pixels, 1), ChannelOf8(blurred, 1)),
                             channel(ChannelOf8(pixels, 2), ChannelOf8(blurred, 2)), channel(ChannelOf8(pixels, 3), ChannelOf8(blurred, 3))};
        return Pack8(v);
    }
};

// Unsharp mask's mix c + k (c - g) on eight lanes.
struct Sharpen8 {
    float k;
    __attribute__((target("avx2"))) __m256 operator()(__m256 c, __m256 g) const {
        return _mm256_add_ps(c, _mm256_mul_ps(_mm256_set1_ps(k), _mm256_sub_ps(c, g)));
    }
};

// Bloom's mix c + k g - c k g / 255 on eight lanes.
struct Screen8 {
    float k;
    __attribute__((target("avx2"))) __m256 operator()(__m256 c, __m256 g) const {
        const __m256 K = _mm256_set1_ps(k);
        return _mm256_sub_ps(_mm256_add_ps(c, _mm256_mul_ps(K, g)), _mm256_div_ps(_mm256_mul_ps(_mm256_mul_ps(c, K), g), _mm256_set1_ps(255.0f)));
    }
};

// Eight channels c dulled by their blur g over its alpha ga: c ((1 - k) + k min(g / ga, 1)).
__attribute__((target("avx2"), always_inline)) inline __m256 Dulled8(__m256 c, __m256 g, __m256 ga, __m256 rest, __m256 k) {
    return _mm256_mul_ps(c, _mm256_add_ps(rest, _mm256_mul_ps(k, _mm256_min_ps(_mm256_div_ps(g, ga), _mm256_set1_ps(1.0f)))));
}

// Gloom's dulling of eight pixels by their blur, the alpha kept.
struct Dull8 {
    float k;
    __attribute__((target("avx2"))) __m256i operator()(__m256i pixels, __m256i blurred) const {
        const __m256 one = _mm256_set1_ps(1.0f);
        const __m256 ga = _mm256_max_ps(ChannelOf8(blurred, 3), one);
        const __m256 rest = _mm256_set1_ps(1.0f - k), K = _mm256_set1_ps(k);
        // Each channel by itself, its shift a constant.
        const __m256 v[4] = {Dulled8(ChannelOf8(pixels, 0), ChannelOf8(blurred, 0), ga, rest, K), Dulled8(ChannelOf8(pixels, 1), ChannelOf8(blurred, 1), ga, rest, K),
                             Dulled8(ChannelOf8(pixels, 2), ChannelOf8(blurred, 2), ga, rest, K), ChannelOf8(pixels, 3)};
        return Pack8(v);
    }
};
#endif

#ifdef __SSE2__
// The sum of n bilinear samples along a path wholly inside the picture, from (x0, y0) (positions
// less half a pixel) in steps (dx, dy), with AVX2: the two pixels of a row widen to floats in one
// instruction each, and both rows mix across in one 8-lane step. The same operations in the same
// order as the SSE2 loop, so the same sums.
__attribute__((target("avx2"))) __m128 SumAlongAvx2(const View& in, float x0, float y0, float dx, float dy, int n) {
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < n; ++k) {
        const float px = x0 + dx * float(k), py = y0 + dy * float(k);
        const int ix = int(px), iy = int(py);
        const __m128 vy = _mm_set1_ps(py - float(iy));
        const __m256 vx = _mm256_set1_ps(px - float(ix));
        const uint32_t* r0 = in.Row(iy) + ix;
        const uint32_t* r1 = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uchar*>(r0) + in.stride);
        const __m256 top = Floats8(reinterpret_cast<const uchar*>(r0));
        const __m256 bottom = Floats8(reinterpret_cast<const uchar*>(r1));
        const __m256 left = _mm256_permute2f128_ps(top, bottom, 0x20), right = _mm256_permute2f128_ps(top, bottom, 0x31);
        const __m256 across = _mm256_add_ps(left, _mm256_mul_ps(_mm256_sub_ps(right, left), vx));
        const __m128 t = _mm256_castps256_ps128(across), b = _mm256_extractf128_ps(across, 1);
        sum = _mm_add_ps(sum, _mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(b, t), vy)));
    }
    return sum;
}

#endif

// Whether the samples at (x, y) + k (dx, dy), k = 0 .. n - 1, all lie wholly inside the picture (a
// segment: both ends do; the margin covers the singles' rounding): no clamping, and truncation is
// floor.
// `low`: a margin at the top and left edges too.
inline bool PathInside(const View& in, double x, double y, double dx, double dy, int n, double low = 0) {
    const double x0 = x - 0.5, y0 = y - 0.5, x1 = x0 + dx * (n - 1), y1 = y0 + dy * (n - 1);
    return std::min(x0, x1) >= low && std::max(x0, x1) < in.w - 1.01 && std::min(y0, y1) >= low && std::max(y0, y1) < in.h - 1.01;
}

// The sum of n bilinear samples at (x, y) + k (dx, dy), k = 0 .. n - 1.
Px SumAlong(const View& in, double x, double y, double dx, double dy, int n) {
#ifdef __SSE2__
    __m128 sum = _mm_setzero_ps();
    // Sample positions less half a pixel are the top-left neighbour plus the fraction.
    const double x0 = x - 0.5, y0 = y - 0.5;
    if (PathInside(in, x, y, dx, dy, n)) {
        const __m128i zero = _mm_setzero_si128();
        const float fx0 = float(x0), fy0 = float(y0), fdx = float(dx), fdy = float(dy);
        if (HasAvx2()) {
            sum = SumAlongAvx2(in, fx0, fy0, fdx, fdy, n);
        } else {
            for (int k = 0; k < n; ++k) {
                const float px = fx0 + fdx * float(k), py = fy0 + fdy * float(k);
                const int ix = int(px), iy = int(py);
                const __m128 vx = _mm_set1_ps(px - float(ix)), vy = _mm_set1_ps(py - float(iy));
                const uint32_t* r0 = in.Row(iy) + ix;
                const __m128i top8 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
                const __m128i bottom8 = _mm_unpacklo_epi8(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reinterpret_cast<const uchar*>(r0) + in.stride)), zero);
                const __m128 a = _mm_cvtepi32_ps(_mm_unpacklo_epi16(top8, zero)), b = _mm_cvtepi32_ps(_mm_unpackhi_epi16(top8, zero));
                const __m128 c = _mm_cvtepi32_ps(_mm_unpacklo_epi16(bottom8, zero)), d = _mm_cvtepi32_ps(_mm_unpackhi_epi16(bottom8, zero));
                const __m128 top = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), vx));
                const __m128 bottom = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), vx));
                sum = _mm_add_ps(sum, _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), vy)));
            }
        }
    } else {
        for (int k = 0; k < n; ++k) sum = _mm_add_ps(sum, in.BilinearLanes(x + dx * k, y + dy * k));
    }
    alignas(16) float l[4];
    _mm_store_ps(l, sum);
    return {l[0], l[1], l[2], l[3]};
#else
    Px sum{0, 0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const Px p = in.Bilinear(x + dx * k, y + dy * k);
        sum.b += p.b, sum.g += p.g, sum.r += p.r, sum.a += p.a;
    }
    return sum;
#endif
}

// The mean of those samples.
uint32_t MeanAlong(const View& in, double x, double y, double dx, double dy, int n) {
    const Px sum = SumAlong(in, x, y, dx, dy, n);
    const float inv = 1.0f / float(n);
    return Pack(sum.r * inv, sum.g * inv, sum.b * inv, sum.a * inv);
}

// Bilinear samples in fixed point, for the zoom blur's runs: positions in 65536ths of a pixel (the
// start and the step each rounded once, a sample's position the start plus k steps, exactly), a
// neighbour pair's horizontal weights in 64ths, the vertical in 256ths (a position's fraction
// rounded), so that the bytes as they are and the horizontal weights (0 .. 64, signed bytes) fit
// one multiply of bytes, the vertical mix of the two rows' values in 32 bits. A sample is
// kFixedScale times its value, exactly; a sum of n such samples is an exact integer, so eight
// lanes at once and one path at a time give the very same sums.
constexpr int kFixedUnit = 65536, kFixedX = 64, kFixedY = 256, kFixedScale = kFixedX * kFixedY;
constexpr int kFixedSide = 32767;  // pictures wider or taller keep samples in singles (positions fit 32 bits)
// A fixed-point path keeps this far from the top and left edges (PathInside's `low`): its rounded
// start and steps stray less than a thousandth of a pixel over the longest path.
constexpr double kFixedMargin = 0.01;

// A start or a step in 65536ths of a pixel (the product exact, a half added, truncated).
inline int32_t FixedPosition(float v) { return int32_t(v * float(kFixedUnit) + 0.5f); }
// The weights of a position's fraction: horizontal (0 .. 64), vertical (0 .. 256).
inline int FixedWeightX(int32_t p) { return ((p & (kFixedUnit - 1)) + kFixedUnit / kFixedX / 2) >> 10; }
inline int FixedWeightY(int32_t p) { return ((p & (kFixedUnit - 1)) + kFixedUnit / kFixedY / 2) >> 8; }
static_assert(kFixedUnit / kFixedX == 1 << 10 && kFixedUnit / kFixedY == 1 << 8);
// The longest streak's samples, each times kFixedScale and at most 255, fit a sum in 32 bits.
static_assert(int64_t(255) * kFixedScale * kZoomSamples < (int64_t(1) << 31));

inline bool FixedFits(const View& in) { return in.w <= kFixedSide && in.h <= kFixedSide && in.stride / 4 <= kFixedSide; }

// A channel's sum of fixed-point samples as a value (the scale is a power of two: exact).
inline float FixedSum(int32_t s) { return float(s) * (1.0f / float(kFixedScale)); }

// The fixed-point samples at (x0, y0) + k (dx, dy) (starts less half a pixel, in the singles the
// eight lanes take) of a path inside a picture that FixedFits, kFixedMargin from its top and left
// edges: each sample's position and its top-left neighbour and the one below, handed to `sample`.
template <typename Sample>
inline void ForFixedSamples(const View& in, float x0, float y0, float dx, float dy, int n, Sample sample) {
    int32_t px = FixedPosition(x0), py = FixedPosition(y0);
    const int32_t sx = FixedPosition(dx), sy = FixedPosition(dy);
    for (int k = 0; k < n; ++k, px += sx, py += sy) {
        const uint32_t* top = in.Row(py >> 16) + (px >> 16);
        sample(px, py, top, reinterpret_cast<const uint32_t*>(reinterpret_cast<const uchar*>(top) + in.stride));
    }
}

// Channel c of a sample mixed from its neighbours (top[0 .. 1], bottom[0 .. 1]) by the weights wx
// of fullX and wy of fullY, each byte less `bias`.
inline int FixedMix(const uint32_t* top, const uint32_t* bottom, int c, int wx, int wy, int fullX, int fullY, int bias) {
    const auto byte = [c, bias](uint32_t p) { return int((p >> (8 * c)) & 0xff) - bias; };
    const int t = (fullX - wx) * byte(top[0]) + wx * byte(top[1]);
    const int b = (fullX - wx) * byte(bottom[0]) + wx * byte(bottom[1]);
    return (fullY - wy) * t + wy * b;
}

// The fixed-point sum of n samples of such a path.
Px SumAlongFixedInside(const View& in, float x0, float y0, float dx, float dy, int n) {
    int32_t acc[4] = {};
    ForFixedSamples(in, x0, y0, dx, dy, n, [&acc](int32_t px, int32_t py, const uint32_t* top, const uint32_t* bottom) {
        const int wx = FixedWeightX(px), wy = FixedWeightY(py);
        for (int c = 0; c < 4; ++c) acc[c] += FixedMix(top, bottom, c, wx, wy, kFixedX, kFixedY, 0);
    });
    return {FixedSum(acc[0]), FixedSum(acc[1]), FixedSum(acc[2]), FixedSum(acc[3])};
}

// SumAlong in fixed point where the path lies inside a picture that FixedFits; SumAlong where not.
Px SumAlongFixed(const View& in, double x, double y, double dx, double dy, int n) {
    if (!FixedFits(in) || !PathInside(in, x, y, dx, dy, n, kFixedMargin)) return SumAlong(in, x, y, dx, dy, n);
    return SumAlongFixedInside(in, float(x - 0.5), float(y - 0.5), float(dx), float(dy), n);
}

// Finer fixed point, for the zoom blur's short streaks: the positions as above (FixedPosition), the
// horizontal weights in 1024ths and the vertical in 512ths (a fraction rounded), the bytes as they
// are. A channel's sample is kFineScale times its value, exactly, each row's mix in 32 bits; the sum
// of up to kFineSamples of them fits 32 bits unsigned, so eight lanes at once and one path at a
// time give the very same sums, the weights' rounding a few tenths of a level at most.
constexpr int kFineX = 1024, kFineY = 512, kFineScale = kFineX * kFineY;
constexpr int kFineSamples = kZoomRunsFrom - 1;
static_assert(int64_t(255) * kFineScale * kFineSamples < (int64_t(1) << 32));
static_assert(kFixedUnit / kFineX == 1 << 6 && kFixedUnit / kFineY == 1 << 7);

inline int FineWeightX(int32_t p) { return ((p & (kFixedUnit - 1)) + kFixedUnit / kFineX / 2) >> 6; }
inline int FineWeightY(int32_t p) { return ((p & (kFixedUnit - 1)) + kFixedUnit / kFineY / 2) >> 7; }

// A channel's sum of fine samples as a value (the float nearest the sum, scaled by a power of two).
inline float FineSum(uint32_t s) { return float(s) * (1.0f / float(kFineScale)); }

// The fine sum of n (at most kFineSamples) samples of a path as ForFixedSamples takes them.
Px SumAlongFineInside(const View& in, float x0, float y0, float dx, float dy, int n) {
    uint32_t acc[4] = {};
    ForFixedSamples(in, x0, y0, dx, dy, n, [&acc](int32_t px, int32_t py, const uint32_t* top, const uint32_t* bottom) {
        const int wx = FineWeightX(px), wy = FineWeightY(py);
        for (int c = 0; c < 4; ++c) acc[c] += uint32_t(FixedMix(top, bottom, c, wx, wy, kFineX, kFineY, 0));
    });
    return {FineSum(acc[0]), FineSum(acc[1]), FineSum(acc[2]), FineSum(acc[3])};
}

// SumAlong in fine fixed point where the path lies inside a picture that FixedFits; SumAlong where
// not.
Px SumAlongFine(const View& in, double x, double y, double dx, double dy, int n) {
    if (!FixedFits(in) || !PathInside(in, x, y, dx, dy, n, kFixedMargin)) return SumAlong(in, x, y, dx, dy, n);
    return SumAlongFineInside(in, float(x - 0.5), float(y - 0.5), float(dx), float(dy), n);
}

// Which fixed-point samples a path takes: the runs' (SumAlongFixed) or the short streaks' (SumAlongFine).
enum class Grid { Coarse, Fine };

// Many paths of n samples each (one per pixel of a row, say): their starts and steps, as SumAlong
// takes them.
struct Paths {
    std::vector<double> x, y, dx, dy;
    void Clear() { x.clear(), y.clear(), dx.clear(), dy.clear(); }
    void Add(double px, double py, double sx, double sy) { x.push_back(px), y.push_back(py), dx.push_back(sx), dy.push_back(sy); }
    size_t Size() const { return x.size(); }
};

#ifdef __SSE2__
// Four lanes' sums (each lane's channels) as a register per channel.
__attribute__((target("avx2"))) inline void FixedChannels(const __m128i* s, __m128i* channels) {
    const __m128i t0 = _mm_unpacklo_epi32(s[0], s[1]), t1 = _mm_unpackhi_epi32(s[0], s[1]);
    const __m128i t2 = _mm_unpacklo_epi32(s[2], s[3]), t3 = _mm_unpackhi_epi32(s[2], s[3]);
    channels[0] = _mm_unpacklo_epi64(t0, t2), channels[1] = _mm_unpackhi_epi64(t0, t2);
    channels[2] = _mm_unpacklo_epi64(t1, t3), channels[3] = _mm_unpackhi_epi64(t1, t3);
}

// FixedPosition of eight lanes.
__attribute__((target("avx2"))) inline __m256i FixedPositions(__m256 v) {
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(float(kFixedUnit))), _mm256_set1_ps(0.5f)));
}

// The words 1 and the pixels a row of a picture that FixedFits, for FixedOffsets.
__attribute__((target("avx2"))) inline __m256i FixedLine(const View& in) { return _mm256_set1_epi32(int((in.stride / 4) << 16 | 1)); }

// The offsets of eight lanes' top-left neighbours (in pixels) from their positions (inside a
// picture that FixedFits: column and row fit 15 bits): column and row as the words of a lane, one
// multiply-add by FixedLine.
__attribute__((target("avx2"))) inline __m256i FixedOffsets(__m256i px, __m256i py, __m256i line) {
    return _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(px, 16), py, 0xaa), line);
}

// Where the fixed-point samples of eight paths lie (SumAlongFixedInside's positions), n samples
// from the starts X, Y (less half a pixel) in steps DX, DY, the first `skip` left out, into entries
// e .. e + n - 1 of a layout:
// for each sample and lane the top-left neighbour's offset, the horizontal weights as the bytes
// 64 - wx, wx (twice) and the vertical ones, times `weight` (1 .. 127), as the 16-bit words
// (256 - wy) weight, wy weight; and the picture's first two rows. An entry's parts lie together,
// and the entries of a path one after another, so that a layout made well ahead of its mix (a few
// groups of eight at a time) stays in the first-level cache.
struct alignas(32) FixedEntry {
    int at[8], wxs[8], wys[8];
    const uchar* upper;
    const uchar* lower;
};

struct FixedLayout {
    static constexpr int kEntries = 48;
    FixedEntry e[kEntries];
};

__attribute__((target("avx2"))) inline void LayFixed8(const View& in, __m256 X, __m256 Y, __m256 DX, __m256 DY, int skip, int n, int weight,
                                                      FixedEntry* f) {
    const __m256i line = FixedLine(in);
    const __m256i fraction = _mm256_set1_epi32(kFixedUnit - 1), roundX = _mm256_set1_epi32(kFixedUnit / kFixedX / 2),
                  roundY = _mm256_set1_epi32(kFixedUnit / kFixedY / 2);
    // The positions with the weights' rounding added: a fraction that rounds to a whole pixel then
    // takes the next pair of neighbours, the second at no weight, which is the very value (and the
    // inside margin leaves room for that pair).
    __m256i px = _mm256_add_epi32(FixedPositions(X), roundX), py = _mm256_add_epi32(FixedPositions(Y), roundY);
    const bool steps = skip > 0 || n > 1;  // a single sample takes no step
    const __m256i sx = steps ? FixedPositions(DX) : _mm256_setzero_si256(), sy = steps ? FixedPositions(DY) : _mm256_setzero_si256();
    for (int k = 0; k < skip; ++k) px = _mm256_add_epi32(px, sx), py = _mm256_add_epi32(py, sy);
    // The weights' patterns without a multiply of 32 bits: the horizontal weight w in each byte,
    // negated in the first of each pair, plus 64 there: bytes (64 - w, w) twice; the vertical in
    // each 16 bits, the first negated, plus 256 there: words (256 - w, w), times the weight.
    const __m256i bytesX = _mm256_setr_epi32(0x00000000, 0x04040404, 0x08080808, 0x0c0c0c0c, 0x00000000, 0x04040404, 0x08080808, 0x0c0c0c0c);
    const __m256i wordsY = _mm256_setr_epi32(0x01000100, 0x05040504, 0x09080908, 0x0d0c0d0c, 0x01000100, 0x05040504, 0x09080908, 0x0d0c0d0c);
    const __m256i signX = _mm256_set1_epi32(0x01ff01ff), baseX = _mm256_set1_epi32(kFixedX << 16 | kFixedX);
    const __m256i signY = _mm256_set1_epi32(0x0001ffff), baseY = _mm256_set1_epi32(kFixedY);
    const __m256i weights = _mm256_set1_epi16(short(weight));
    for (FixedEntry* e = f; e < f + n; ++e, px = _mm256_add_epi32(px, sx), py = _mm256_add_epi32(py, sy)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(e->at), FixedOffsets(px, py, line));
        const __m256i wx = _mm256_srli_epi32(_mm256_and_si256(px, fraction), 10);
        const __m256i wy = _mm256_srli_epi32(_mm256_and_si256(py, fraction), 8);
        _mm256_store_si256(reinterpret_cast<__m256i*>(e->wxs), _mm256_add_epi8(_mm256_sign_epi8(_mm256_shuffle_epi8(wx, bytesX), signX), baseX));
        __m256i vy = _mm256_add_epi16(_mm256_sign_epi16(_mm256_shuffle_epi8(wy, wordsY), signY), baseY);
        if (weight != 1) vy = _mm256_mullo_epi16(vy, weights);
        _mm256_store_si256(reinterpret_cast<__m256i*>(e->wys), vy);
        e->upper = in.bits;
        e->lower = in.bits + in.stride;
    }
}

// One lane's sample of a layout's entry added to its sums t: the two neighbours of the upper row
// and the two of the lower in one register, their bytes ordered by channel (zip) so that one
// multiply of bytes by the weights wx mixes each row across and one multiply-add by wy mixes the
// two rows.
__attribute__((target("avx2"), always_inline)) inline __m128i AddFixedSample(__m128i t, const uchar* upper, const uchar* lower, int at,
                                                                              const int& wx, const int& wy, __m128i zip) {
    const ptrdiff_t o = ptrdiff_t(at) * 4;
    const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + o));
    const __m128i both = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(top), reinterpret_cast<const double*>(lower + o)));
    const __m128i across = _mm_maddubs_epi16(_mm_shuffle_epi8(both, zip), _mm_castps_si128(_mm_broadcast_ss(reinterpret_cast<const float*>(&wx))));
    return _mm_add_epi32(t, _mm_madd_epi16(across, _mm_castps_si128(_mm_broadcast_ss(reinterpret_cast<const float*>(&wy)))));
}

// A lane's sample at the centre of its pixel p (which mixes nothing) as AddFixedSample's channels:
// the bytes times `scale` (the scale, times a weight).
__attribute__((target("avx2"), always_inline)) inline __m128i OwnFixedSample(uint32_t p, __m128i scale) {
    return _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(p))), scale);
}

// The samples of entries 0 .. count - 1 of a layout added to the lanes' sums: acc[l] holds lane
// l's channels (blue, green, red, alpha) in 32 bits. Four lanes at a time, each lane's sums in a
// register of its own (named, not an array, which the compiler would keep in memory), the
// weights broadcast from the layout. The samples' loads and mixes hang on nothing else, so they
// overlap from one sample to the next.
// `add`: false to start the sums afresh (acc need not hold anything).
// `own`: where the lanes' paths start on the pixels own[0 .. 7] of the layout's picture (at their
// centres), those pixels' samples times `weight`, which the layout leaves out: a sample at a pixel's
// centre mixes nothing, its fixed-point value is the pixel's bytes times the scale.
__attribute__((target("avx2"), always_inline)) inline void MixFixed8(const FixedEntry* f, int count, __m128i* acc, bool add,
                                                                      const uint32_t* own = nullptr, int weight = 1) {
    // The upper row's pair (a, b) and the lower's (c, d) by channel: a b c d of blue, then of green...
    const __m128i zip = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m128i scale = _mm_set1_epi32(weight * kFixedScale);
    for (int h = 0; h < 8; h += 4) {
        const __m128i zero = _mm_setzero_si128();
        __m128i t0 = add ? acc[h] : zero, t1 = add ? acc[h + 1] : zero, t2 = add ? acc[h + 2] : zero, t3 = add ? acc[h + 3] : zero;
        if (own) {
            t0 = _mm_add_epi32(t0, OwnFixedSample(own[h], scale)), t1 = _mm_add_epi32(t1, OwnFixedSample(own[h + 1], scale));
            t2 = _mm_add_epi32(t2, OwnFixedSample(own[h + 2], scale)), t3 = _mm_add_epi32(t3, OwnFixedSample(own[h + 3], scale));
        }
        for (int s = 0; s < count; ++s) {
            const FixedEntry& e = f[s];
            const uchar* upper = e.upper;
            const uchar* lower = e.lower;
            const int* at = e.at + h;
            const int* wx = e.wxs + h;
            const int* wy = e.wys + h;
            t0 = AddFixedSample(t0, upper, lower, at[0], wx[0], wy[0], zip);
            t1 = AddFixedSample(t1, upper, lower, at[1], wx[1], wy[1], zip);
            t2 = AddFixedSample(t2, upper, lower, at[2], wx[2], wy[2], zip);
            t3 = AddFixedSample(t3, upper, lower, at[3], wx[3], wy[3], zip);
        }
        acc[h] = t0, acc[h + 1] = t1, acc[h + 2] = t2, acc[h + 3] = t3;
    }
}

// The fixed-point samples (SumAlongFixedInside's integers) of eight paths, n each, times `weight`,
// added to the lanes' sums (MixFixed8's acc, or in them afresh unless `add`), a layout's worth of
// samples at a time. `own`: the paths start at the centres of the pixels own[0 .. 7] of `in`
// (MixFixed8).
__attribute__((target("avx2"))) inline void AddFixed8(const View& in, __m256 X, __m256 Y, __m256 DX, __m256 DY, int n, int weight, __m128i* acc,
                                                      bool add, const uint32_t* own = nullptr) {
    FixedLayout f;
    int k0 = own ? 1 : 0;
    if (k0 >= n) MixFixed8(f.e, 0, acc, add, own, weight);
    for (; k0 < n; k0 += FixedLayout::kEntries, add = true, own = nullptr) {
        const int count = std::min(FixedLayout::kEntries, n - k0);
        LayFixed8(in, X, Y, DX, DY, k0, count, weight, f.e);
        MixFixed8(f.e, count, acc, add, own, weight);
    }
}

// Eight lanes' fixed-point sums (AddFixed8's acc) as values (FixedSum), a register per channel
// (blue, green, red, alpha).
// `times`: a factor as well (the scale a power of two, so the product of the two is exact and
// rounds the very value each would in turn).
__attribute__((target("avx2"))) inline void FixedValues8(const __m128i* acc, __m256* sum, float times = 1.0f) {
    __m128i lo[4], hi[4];
    FixedChannels(acc, lo);
    FixedChannels(acc + 4, hi);
    const __m256 scale = _mm256_set1_ps(times / float(kFixedScale));
    for (int c = 0; c < 4; ++c) sum[c] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_set_m128i(hi[c], lo[c])), scale);
}

// Pack8 of FixedValues8 (the sums of acc times `times`), the very bytes, without turning the lanes'
// sums into a register per channel or clamping them: sums of bytes under weights that are never
// negative, times the reciprocal of the weights' total, lie between 0 and 255 (give or take the
// roundings, far less than half a level), where Byte8 clamps nothing; and a colour kept to its
// alpha once rounded is the colour kept to it before (rounding keeps the order of values).
__attribute__((target("avx2"))) inline __m256i PackFixed8(const __m128i* acc, float times) {
    const __m256 scale = _mm256_set1_ps(times / float(kFixedScale)), half = _mm256_set1_ps(0.5f);
    __m256i q[4];  // lanes 2i and 2i + 1, a channel in 32 bits
    for (int i = 0; i < 4; ++i) {
        const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_set_m128i(acc[2 * i + 1], acc[2 * i])), scale);
        q[i] = _mm256_cvttps_epi32(_mm256_add_ps(v, half));
    }
    // Packed within each half: lanes 0, 2, 4, 6 below, 1, 3, 5, 7 above; then in order.
    const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(q[0], q[1]), _mm256_packus_epi32(q[2], q[3]));
    const __m256i pixels = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    const __m256i alphas = _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7,
                                                                         7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    return _mm256_min_epu8(pixels, alphas);
}

// Eight pixels packed, into d[l] for the lanes l among `lanes` (all eight at once when all are).
__attribute__((target("avx2"))) inline void StoreLanes(__m256i pixels, int lanes, uint32_t* d) {
    if (lanes == 0xff) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), pixels);
        return;
    }
    alignas(32) uint32_t all[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(all), pixels);
    for (int l = 0; l < 8; ++l)
        if (lanes >> l & 1) d[l] = all[l];
}

// The means of eight lanes' fixed-point sums of the samples laid out in `count` entries from e (the
// sums times inv), packed into d[l] for the lanes among `lanes`; `own`, `weight`: MixFixed8's.
__attribute__((target("avx2"))) inline void MeanOfLayout8(const FixedEntry* e, int count, float inv, int lanes, uint32_t* d,
                                                          const uint32_t* own = nullptr, int weight = 1) {
    __m128i acc[8];
    MixFixed8(e, count, acc, false, own, weight);
    StoreLanes(PackFixed8(acc, inv), lanes, d);
}

// SumAlongFixedInside for eight paths at once, with AVX2, the same integers; sum[c] takes channel c
// (blue, green, red, alpha) of the eight.
// (times `times`, as FixedValues8).
__attribute__((target("avx2"))) inline void SumAlong8Fixed(const View& in, __m256 X, __m256 Y, __m256 DX, __m256 DY, int n, __m256* sum,
                                                           float times = 1.0f) {
    __m128i acc[8];
    AddFixed8(in, X, Y, DX, DY, n, 1, acc, false);
    FixedValues8(acc, sum, times);
}

// One lane's fine sample added to its sums: t the top rows' values, d the differences to the bottom
// rows' times the vertical weight wy.
__attribute__((target("avx2"), always_inline)) inline void AddFineSample(__m128i& t, __m128i& d, const uchar* upper, const uchar* lower,
                                                                         int at, const int& wx, const int& wy, __m128i zip) {
    const ptrdiff_t o = ptrdiff_t(at) * 4;
    // The weights broadcast from the layout: a load each, no move from a general register.
    const __m128i w = _mm_castps_si128(_mm_broadcast_ss(reinterpret_cast<const float*>(&wx)));
    const __m128i top = _mm_madd_epi16(_mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + o)), zip), w);
    const __m128i bottom = _mm_madd_epi16(_mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + o)), zip), w);
    t = _mm_add_epi32(t, top);
    d = _mm_add_epi32(d, _mm_mullo_epi32(_mm_sub_epi32(bottom, top), _mm_castps_si128(_mm_broadcast_ss(reinterpret_cast<const float*>(&wy)))));
}

// A lane's fine sample at the centre of its pixel p (which mixes nothing) as AddFineSample's top
// rows' values: the bytes times kFineX.
__attribute__((target("avx2"), always_inline)) inline __m128i OwnFineSample(uint32_t p) {
    static_assert(kFineX == 1 << 10);
    return _mm_slli_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(p))), 10);
}

// SumAlongFineInside for eight paths at once, with AVX2, the same integers. The positions of all
// its samples come first for the eight lanes (the top-left neighbours' offsets, each lane's
// horizontal weights as the 16-bit words kFineX - wx, wx and its vertical weight), so that the
// samples' loads and mixes, which hang on nothing else, overlap from one sample to the next. Then
// four lanes at a time, a lane's four channels in one 128-bit register: each row's two neighbours
// in one 64-bit load, widened to words zipped by channel and mixed by one multiply-add; the sums of
// the top rows' values and of the differences to the bottom rows' times the vertical weights kept
// apart, so that each sample costs one 32-bit multiply. X and Y are the starts less half a pixel;
// sum[c] takes channel c (blue, green, red, alpha) of the eight. All four channels cost what three
// would: an opaque picture needs no shortcut.
// `times`: a factor as well, as FixedValues8's. `own`: the paths start at the centres of the pixels
// own[0 .. 7] of `in`, whose first samples mix nothing: the pixels' bytes times kFineX, read as
// they are.
__attribute__((target("avx2"))) inline void SumAlong8Fine(const View& in, __m256 X, __m256 Y, __m256 DX, __m256 DY, int n, __m256* sum,
                                                          float times = 1.0f, const uint32_t* own = nullptr) {
    const __m256i line = FixedLine(in);
    alignas(32) int at[kFineSamples][8], wxs[kFineSamples][8], wys[kFineSamples][8];
    __m256i px = FixedPositions(X), py = FixedPositions(Y);
    const __m256i sx = FixedPositions(DX), sy = FixedPositions(DY);
    const __m256i fraction = _mm256_set1_epi32(kFixedUnit - 1), roundX = _mm256_set1_epi32(kFixedUnit / kFineX / 2),
                  roundY = _mm256_set1_epi32(kFixedUnit / kFineY / 2), fullX = _mm256_set1_epi32(kFineX);
    // A pair's bytes as 16-bit words zipped by channel: a.b b.b a.g b.g a.r b.r a.a b.a.
    const __m128i zip = _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const uchar* upper = in.bits;
    const uchar* lower = in.bits + in.stride;
    n = std::min(n, kFineSamples);  // the most the sums and arrays hold: the short streaks are no longer
    const int first = own ? 1 : 0;
    if (own) px = _mm256_add_epi32(px, sx), py = _mm256_add_epi32(py, sy);
    for (int s = first; s < n; ++s, px = _mm256_add_epi32(px, sx), py = _mm256_add_epi32(py, sy)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[s]), FixedOffsets(px, py, line));
        const __m256i wx = _mm256_srli_epi32(_mm256_add_epi32(_mm256_and_si256(px, fraction), roundX), 6);
        _mm256_store_si256(reinterpret_cast<__m256i*>(wxs[s]), _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(fullX, wx)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(wys[s]), _mm256_srli_epi32(_mm256_add_epi32(_mm256_and_si256(py, fraction), roundY), 7));
    }
    // Per lane the top rows' values and the differences times the weights, four lanes at a time,
    // each in a register of its own (named, not an array, which the compiler would keep in memory).
    __m128i across[8], down[8];
    for (int h = 0; h < 8; h += 4) {
        __m128i t0 = _mm_setzero_si128(), t1 = t0, t2 = t0, t3 = t0, d0 = t0, d1 = t0, d2 = t0, d3 = t0;
        if (own) {
            t0 = OwnFineSample(own[h]), t1 = OwnFineSample(own[h + 1]), t2 = OwnFineSample(own[h + 2]), t3 = OwnFineSample(own[h + 3]);
        }
        for (int s = first; s < n; ++s) {
            const int* o = at[s] + h;
            const int* wx = wxs[s] + h;
            const int* wy = wys[s] + h;
            AddFineSample(t0, d0, upper, lower, o[0], wx[0], wy[0], zip);
            AddFineSample(t1, d1, upper, lower, o[1], wx[1], wy[1], zip);
            AddFineSample(t2, d2, upper, lower, o[2], wx[2], wy[2], zip);
            AddFineSample(t3, d3, upper, lower, o[3], wx[3], wy[3], zip);
        }
        across[h] = t0, across[h + 1] = t1, across[h + 2] = t2, across[h + 3] = t3;
        down[h] = d0, down[h + 1] = d1, down[h + 2] = d2, down[h + 3] = d3;
    }
    // Each lane's sums: the top rows' values times kFineY and the differences' (modulo 2^32: the
    // sums fit 32 bits unsigned), then a register per channel.
    __m128i lanes[8], lo[4], hi[4];
    for (int l = 0; l < 8; ++l) lanes[l] = _mm_add_epi32(_mm_slli_epi32(across[l], 9), down[l]);
    static_assert(kFineY == 1 << 9);
    FixedChannels(lanes, lo);
    FixedChannels(lanes + 4, hi);
    // The float nearest each unsigned sum: its upper and lower 16 bits exact, one rounding in the
    // addition, as FineSum's conversion.
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    const __m256 scale = _mm256_set1_ps(times / float(kFineScale)), upper16 = _mm256_set1_ps(65536.0f);
    for (int c = 0; c < 4; ++c) {
        const __m256i v = _mm256_set_m128i(hi[c], lo[c]);
        const __m256 f = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(v, 16)), upper16),
                                       _mm256_cvtepi32_ps(_mm256_and_si256(v, low16)));
        sum[c] = _mm256_mul_ps(f, scale);
    }
}

// The same sums from arrays, into out: the runs' fixed point (SumAlong8Fixed) or the fine
// (SumAlong8Fine).
__attribute__((target("avx2"))) void SumAlong8Avx2(const View& in, const float* x0, const float* y0, const float* dx, const float* dy,
                                                   int n, Grid grid, Px* out) {
    __m256 sum[4];
    const __m256 X = _mm256_loadu_ps(x0), Y = _mm256_loadu_ps(y0), DX = _mm256_loadu_ps(dx), DY = _mm256_loadu_ps(dy);
    if (grid == Grid::Coarse) SumAlong8Fixed(in, X, Y, DX, DY, n, sum);
    else SumAlong8Fine(in, X, Y, DX, DY, n, sum);
    alignas(32) float lanes[4][8];
    for (int c = 0; c < 4; ++c) _mm256_store_ps(lanes[c], sum[c]);
    for (int l = 0; l < 8; ++l) out[l] = {lanes[0][l], lanes[1][l], lanes[2][l], lanes[3][l]};
}

#endif

// SumAlongFixed (Grid::Coarse) or SumAlongFine for each of the paths, n samples each, into out:
// eight paths at a time with AVX2 where all eight lie inside the picture (the same sums), the
// others one by one.
void SumAlongEach(const View& in, const Paths& paths, int n, Grid grid, Px* out) {
    const auto one = [&](size_t i) {
        return grid == Grid::Coarse ? SumAlongFixed(in, paths.x[i], paths.y[i], paths.dx[i], paths.dy[i], n)
                                    : SumAlongFine(in, paths.x[i], paths.y[i], paths.dx[i], paths.dy[i], n);
    };
    const size_t count = paths.Size();
    size_t i = 0;
#ifdef __SSE2__
    if (EightAtOnce(in) && FixedFits(in)) {
        float x0[8], y0[8], dx[8], dy[8];
        for (; i + 8 <= count; i += 8) {
            bool inside = true;
            for (size_t l = 0; l < 8 && inside; ++l)
                inside = PathInside(in, paths.x[i + l], paths.y[i + l], paths.dx[i + l], paths.dy[i + l], n, kFixedMargin);
            if (!inside) {
                for (size_t l = 0; l < 8; ++l) out[i + l] = one(i + l);
                continue;
            }
            for (size_t l = 0; l < 8; ++l) {
                x0[l] = float(paths.x[i + l] - 0.5), y0[l] = float(paths.y[i + l] - 0.5);
                dx[l] = float(paths.dx[i + l]), dy[l] = float(paths.dy[i + l]);
            }
            SumAlong8Avx2(in, x0, y0, dx, dy, n, grid, out + i);
        }
    }
#endif
    for (; i < count; ++i) out[i] = one(i);
}

// The means (the sums times inv) of the paths taken one at a time in a stretch of a row
// (SumAlongEach, n samples each) into d at their pixels `at`; `sums`: room for the sums.
void MeansInto(const View& in, const Paths& paths, const std::vector<int>& at, int n, Grid grid, float inv, std::vector<Px>& sums, uint32_t* d) {
    sums.resize(paths.Size());
    SumAlongEach(in, paths, n, grid, sums.data());
    for (size_t i = 0; i < at.size(); ++i) d[at[i]] = Pack(sums[i].r * inv, sums[i].g * inv, sums[i].b * inv, sums[i].a * inv);
}

inline float Luma(const Px& p) { return 0.2125f * p.r + 0.7154f * p.g + 0.0721f * p.b; }

}  // namespace

void UseEightAtOnce(bool on) {
#ifdef __SSE2__
    eightAtOnceOn.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

QImage GaussianBlur(const QImage& src, double sigma) {
    if (src.isNull()) return QImage();
    if (!(sigma >= 0.25)) return src.copy();
    const Plan plan = PlanFor(sigma);
    QImage tmp = NewLike(src);
    HorizontalPass(src, tmp, plan);
    QImage out = NewLike(src);
    VerticalPass(tmp, out, plan);
    return out;
}

StraightPixels GaussianBlurPlaced(const StraightPixels& src, double sigma) {
    if (!StraightRows::Fit(src) || !(sigma >= 0.25)) return {};
    const Plan plan = PlanFor(sigma);
    const StraightRows in(src);
    QImage tmp = NewLike(src.colours);
    HorizontalPassOf(View(src.colours), &in, Rows(tmp), nullptr, plan, src.colours.height());
    PlacedRows out;
    if (!out.Make(src.colours.width(), src.colours.height())) return {};
    VerticalPass(tmp, Rows(out.colours), plan, &out);
    return out.Take();
}

QImage UnsharpMask(const QImage& src, double sigma, double intensity) {
    if (src.isNull()) return QImage();
    if (!(sigma >= 0.25) || intensity == 0) return src.copy();
    const float k = float(intensity);
#ifdef __SSE2__
    return BlurMixed(src, sigma, [k](auto c, auto g) { return c + k * (c - g); }, Mix8Of<Sharpen8>{{k}});
#else
    return BlurMixed(src, sigma, [k](auto c, auto g) { return c + k * (c - g); });
#endif
}

QImage Bloom(const QImage& src, double sigma, double intensity) {
    if (src.isNull()) return QImage();
    if (intensity == 0) return src.copy();
    const float k = float(intensity);
    // Screen of the picture with the glow of its blur.
#ifdef __SSE2__
    return BlurMixed(src, sigma, [k](auto c, auto g) { return c + k * g - c * k * g / 255.0f; }, Mix8Of<Screen8>{{k}});
#else
    return BlurMixed(src, sigma, [k](auto c, auto g) { return c + k * g - c * k * g / 255.0f; });
#endif
}

QImage Gloom(const QImage& src, double sigma, double intensity) {
    if (src.isNull()) return QImage();
    if (intensity == 0) return src.copy();
    const float k = float(intensity);
    // Multiply by the blur's darkness: highlights dull, shadows spread; the alpha stays.
#ifdef __SSE2__
    // Four components at a time, the alpha lane kept (the same operations per lane).
    return BlurCombined(src, sigma, [k](uint32_t pixel, uint32_t blurred) {
        const __m128 p = UnpackLanes(pixel), q = UnpackLanes(blurred), one = _mm_set1_ps(1.0f);
        const __m128 ga = _mm_max_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3)), one);
        const __m128 keep = _mm_min_ps(_mm_div_ps(q, ga), one);
        const __m128 dulled = _mm_mul_ps(p, _mm_add_ps(_mm_set1_ps(1.0f - k), _mm_mul_ps(_mm_set1_ps(k), keep)));
        const __m128 alpha = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
        return PackLanes(_mm_or_ps(_mm_and_ps(alpha, p), _mm_andnot_ps(alpha, dulled)));
    }, Dull8{k});
#else
    return BlurCombined(src, sigma, [k](uint32_t pixel, uint32_t blurred) {
        const Px p = Unpack(pixel), q = Unpack(blurred);
        const float ga = std::max(q.a, 1.0f);
        auto dull = [&](float c, float g) { return c * (1.0f - k + k * std::min(g / ga, 1.0f)); };
        return Pack(dull(p.r, q.r), dull(p.g, q.g), dull(p.b, q.b), p.a);
    });
#endif
}

#ifdef __SSE2__
// Luma on eight lanes of blue, green and red, in its order.
__attribute__((target("avx2"))) inline __m256 Luma8(__m256 b, __m256 g, __m256 r) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2125f), r), _mm256_mul_ps(_mm256_set1_ps(0.7154f), g)),
                         _mm256_mul_ps(_mm256_set1_ps(0.0721f), b));
}

// The edge work's ink of eight lanes (EdgeWork's ink).
// (A sixteenth is exact: the same as dividing by 16.)
__attribute__((target("avx2"))) inline __m256 Ink8(__m256 lf, __m256 lc) {
    const __m256 t = _mm256_min_ps(
        _mm256_max_ps(_mm256_add_ps(_mm256_set1_ps(0.5f), _mm256_mul_ps(_mm256_sub_ps(lf, lc), _mm256_set1_ps(0.0625f))), _mm256_setzero_ps()),
        _mm256_set1_ps(1.0f));
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_set1_ps(3.0f), _mm256_mul_ps(_mm256_set1_ps(2.0f), t))),
                         _mm256_set1_ps(255.0f));
}

// The luma of eight pixels' blurred colours (f: blue, green, red, alpha floats of each) rounded
// to bytes, as EdgeWork takes it of an opaque picture.
__attribute__((target("avx2"))) inline __m256 OpaqueLuma8(const float* f) {
    const __m256i p = BlurredBytes8(f);
    return Luma8(ChannelOf8(p, 0), ChannelOf8(p, 1), ChannelOf8(p, 2));
}

// Eight channel bytes times their factors k (positive), rounded to bytes again (Byte8 of a product
// that is never below 0), as floats.
__attribute__((target("avx2"))) inline __m256 StraightChannel8(__m256i bytes, __m256 k) {
    const __m256 x = _mm256_min_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(bytes), k), _mm256_set1_ps(255.0f));
    return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_add_ps(x, _mm256_set1_ps(0.5f))));
}

// The same of the straight colours (each byte times 255 over the alpha byte, rounded to a byte
// again), as EdgeWork takes it of a picture with alpha.
__attribute__((target("avx2"))) inline __m256 StraightLuma8(const float* f) {
    const __m256i p = BlurredBytes8(f);
    const __m256 a = ChannelOf8(p, 3);
    // An alpha byte is at most 255, and 255 / 255 is 1 exactly: the same factor as the opaque one.
    const __m256 k = _mm256_div_ps(_mm256_set1_ps(255.0f), _mm256_max_ps(a, _mm256_set1_ps(1.0f)));
    // Each channel by itself, its shift a constant (a loop over them kept its values in memory).
    const __m256i low = _mm256_set1_epi32(0xff);
    return Luma8(StraightChannel8(_mm256_and_si256(p, low), k), StraightChannel8(_mm256_and_si256(_mm256_srli_epi32(p, 8), low), k),
                 StraightChannel8(_mm256_and_si256(_mm256_srli_epi32(p, 16), low), k));
}

// EdgeWork's pixels from the two blurs of whole groups of eight of the `cols` pixels of a row into
// d, lane by lane its operations; answers how many were done. The alphas are those of the
// picture's pixels s, or 255 less a mask's levels m; with neither the picture is opaque. With
// place (and m) d takes the colours that PlacedRows::Finish makes of the pixels
// (UnpremultiplyRow8's operations on the grey ink); their levels are m's.
__attribute__((target("avx2"))) int EdgeInks8(const float* f, const float* c, const uint32_t* s, const uchar* m, uint32_t* d, bool place,
                                              int cols) {
    int i = 0;
    for (; i + 8 <= cols; i += 8) {
        __m256i out;
        if (!s && !m) {
            const __m256i v = Byte8(_mm256_min_ps(Ink8(OpaqueLuma8(f + 4 * i), OpaqueLuma8(c + 4 * i)), _mm256_set1_ps(255.0f)));
            out = _mm256_or_si256(_mm256_set1_epi32(int(0xff000000u)), _mm256_or_si256(_mm256_slli_epi32(v, 16), _mm256_or_si256(_mm256_slli_epi32(v, 8), v)));
        } else {
            const __m256i alpha = s ? _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), 24)
                                    : _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i))));
            const __m256 a = _mm256_cvtepi32_ps(alpha);
            const __m256 opacity = _mm256_div_ps(a, _mm256_set1_ps(255.0f));
            const __m256 ink = _mm256_mul_ps(Ink8(StraightLuma8(f + 4 * i), StraightLuma8(c + 4 * i)), opacity);
            __m256i v = Byte8(_mm256_min_ps(ink, a));
            if (place) {
                // Un-premultiplied at once: the grey's one channel by 255 / alpha, a clear pixel white.
                const __m256 k = _mm256_div_ps(_mm256_set1_ps(255.0f), _mm256_max_ps(a, _mm256_set1_ps(1.0f)));
                v = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_min_ps(_mm256_cvtepi32_ps(v), a), k), _mm256_set1_ps(0.5f)));
                const __m256i clear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
                out = _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(int(0xff000000u)), clear),
                                      _mm256_or_si256(_mm256_slli_epi32(v, 16), _mm256_or_si256(_mm256_slli_epi32(v, 8), v)));
            } else {
                out = _mm256_or_si256(_mm256_slli_epi32(alpha, 24), _mm256_or_si256(_mm256_slli_epi32(v, 16), _mm256_or_si256(_mm256_slli_epi32(v, 8), v)));
            }
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
}
#endif

namespace {


// EdgeWork of src into the rows o. With held, src is a picture's colours, premultiplied as the
// blurs read them, and its alphas are its mask's; with placed (o's rows) each stretch of a row is
// made a picture's colours and levels as soon as it is written.
void EdgeWorkInto(const QImage& src, double sigma, bool opaque, const StraightRows* held, const Rows& o, const PlacedRows* placed) {
    // A fine and a coarse blur, made together; only their colours' lumas count.
    const Plan fine = PlanFor(std::max(0.5, sigma * 0.5)), coarse = PlanFor(std::max(1.0, sigma));
    // Lighter than its surroundings: white; darker: black (a woodcut's two inks).
    const auto ink = [](float lf, float lc) {
        const float t = std::clamp(0.5f + (lf - lc) / 16.0f, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t) * 255.0f;
    };
    const View in(src);
    const bool eight = EightAtOnce(in);
    if (opaque) {
        TwoBlurs(src, fine, coarse, [&](int y, int x0, int cols, const float* f, const float* c) {
            uint32_t* d = o.Row(y) + x0;
            AskToWrite(o, std::min(y + kAhead, in.h - 1), x0, cols);
            int i = 0;
#ifdef __SSE2__
            if (eight) i = EdgeInks8(f, c, nullptr, nullptr, d, false, cols);
#endif
            for (; i < cols; ++i) {
                const float* p = f + 4 * i;
                const float* q = c + 4 * i;
                const float lf = Luma(Px{float(ToByte(p[0])), float(ToByte(p[1])), float(ToByte(p[2])), 0.0f});
                const float lc = Luma(Px{float(ToByte(q[0])), float(ToByte(q[1])), float(ToByte(q[2])), 0.0f});
                const float v = ink(lf, lc);
                d[i] = Pack(v, v, v, 255.0f);
            }
            if (placed) placed->Finish(y, x0, cols);
        }, held);
        return;
    }
    // With alpha: the lumas of the blurs' straight colours (a transparent neighbour is no dark
    // ink), the inks at the picture's alpha.
    const auto straight = [](float alpha) {
        const float a = float(ToByte(alpha));
        return a >= 255.0f ? 1.0f : 255.0f / std::max(a, 1.0f);
    };
    const auto un = [](float v, float k) { return float(ToByte(float(ToByte(v)) * k)); };
    TwoBlurs(src, fine, coarse, [&](int y, int x0, int cols, const float* f, const float* c) {
        uint32_t* d = o.Row(y) + x0;
        // The alphas: the picture's, or 255 less the mask's levels.
        const uint32_t* s = held ? nullptr : in.Row(y) + x0;
        const uchar* m = held ? held->levels + qsizetype(y) * held->levelStride + x0 : nullptr;
        // Down a band of columns the picture's rows lie its width apart: asked for a few rows ahead.
        const int next = std::min(y + kAhead, in.h - 1);
        if (held) {
            const uchar* ahead = held->levels + qsizetype(next) * held->levelStride + x0;
            for (int j = 0; j < cols; j += 64) __builtin_prefetch(ahead + j);
        } else {
            const uchar* ahead = reinterpret_cast<const uchar*>(in.Row(next) + x0);
            for (int j = 0; j < 4 * cols; j += 64) __builtin_prefetch(ahead + j);
        }
        AskToWrite(o, next, x0, cols);
        int i = 0;
#ifdef __SSE2__
        // Placed, the eights come out as the result's colours (its levels are the mask's); the rest
        // is placed below.
        const bool place = m && placed;
        if (eight) i = EdgeInks8(f, c, s, m, d, place, cols);
        const int done = place ? i : 0;
#else
        const int done = 0;
#endif
        for (; i < cols; ++i) {
            const float* p = f + 4 * i;
            const float* q = c + 4 * i;
            const float kf = straight(p[3]), kc = straight(q[3]);
            const float lf = Luma(Px{un(p[0], kf), un(p[1], kf), un(p[2], kf), 0.0f});
            const float lc = Luma(Px{un(q[0], kc), un(q[1], kc), un(q[2], kc), 0.0f});
            const float a = float(s ? s[i] >> 24 : 255u - m[i]);
            const float v = ink(lf, lc) * (a / 255.0f);
            d[i] = Pack(v, v, v, a);
        }
        if (placed) placed->Finish(y, x0 + done, cols - done);
    }, held);
}

}  // namespace

QImage EdgeWork(const QImage& src, double sigma) {
    if (src.isNull()) return QImage();
    QImage out = NewLike(src);
    EdgeWorkInto(src, sigma, AllOpaque(src), nullptr, Rows(out), nullptr);
    return out;
}

StraightPixels EdgeWorkPlaced(const StraightPixels& src, double sigma) {
    if (!StraightRows::Fit(src)) return {};
    const bool opaque = AllLevelsZero(src.mask, src.mask.rect());
    PlacedRows out;
    // The edge work keeps the alpha: the result's mask is the picture's own, shared (the render
    // takes three pooled buffers, the two blurs' and the colours).
    if (!out.Make(src.colours.width(), src.colours.height(), false)) return {};
    const StraightRows in(src);
    EdgeWorkInto(src.colours, sigma, opaque, &in, Rows(out.colours), &out);
    return out.TakeKeeping(src.mask, opaque);
}

namespace {

// Pixels x0 .. x1 - 1 of a row of Edges from the rows above, at and below it (edges extended).
void EdgesRowOf(const uint32_t* const rows[3], uint32_t* or_, int w, float k, int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
        const int cols[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
        Px n[3][3];
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) n[j][i] = Unpack(rows[j][cols[i]]);
        auto sobel = [&](float Px::*c) {
            const float gx = (n[0][2].*c + 2 * n[1][2].*c + n[2][2].*c) - (n[0][0].*c + 2 * n[1][0].*c + n[2][0].*c);
            const float gy = (n[2][0].*c + 2 * n[2][1].*c + n[2][2].*c) - (n[0][0].*c + 2 * n[0][1].*c + n[0][2].*c);
            return k * std::sqrt(gx * gx + gy * gy);
        };
        const float a = n[1][1].a;
        or_[x] = Pack(sobel(&Px::r), sobel(&Px::g), sobel(&Px::b), a);
    }
}

#ifdef __SSE2__
// Eight pixels of a row from x.
__attribute__((target("avx2"))) inline __m256i EdgesLoad(const uint32_t* row, int x) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
}

// The bytes of the pixels in the low (h 0) or high halves of each 128-bit lane as words.
__attribute__((target("avx2"))) inline __m256i EdgesWords(__m256i v, int h) {
    return h == 0 ? _mm256_unpacklo_epi8(v, _mm256_setzero_si256()) : _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}

// Edges of pixels x .. x + 7 (1 <= x, x + 8 < w) into d[0 .. 7], with AVX2. Each channel's
// gradients are sums of bytes with weights 1 and 2, whole numbers well inside a float's exact range,
// and so are their squares and the sum of both: worked out in 16-bit words (a pixel's channels side
// by side) and one multiply-add of the two gradients interleaved, they are the floats of one pixel
// at a time exactly; the root, the factor and Pack's rounding then as there, lane by lane.
__attribute__((target("avx2"))) void Edges8(const uint32_t* const rows[3], int x, float k, uint32_t* d) {
    // Row by row the difference across (right less left) and the weighted sum (left + 2 centre +
    // right), for the pixels in the low and high halves of each 128-bit lane (words).
    __m256i gx[2], gy[2];
    for (int h = 0; h < 2; ++h) {
        __m256i across[3], sum[3];
        for (int j = 0; j < 3; ++j) {
            const __m256i l = EdgesWords(EdgesLoad(rows[j], x - 1), h), c = EdgesWords(EdgesLoad(rows[j], x), h),
                          r = EdgesWords(EdgesLoad(rows[j], x + 1), h);
            across[j] = _mm256_sub_epi16(r, l);
            sum[j] = _mm256_add_epi16(_mm256_add_epi16(l, _mm256_slli_epi16(c, 1)), r);
        }
        gx[h] = _mm256_add_epi16(_mm256_add_epi16(across[0], _mm256_slli_epi16(across[1], 1)), across[2]);
        gy[h] = _mm256_sub_epi16(sum[2], sum[0]);
    }
    // q[i]: the squared gradients of pixels i and i + 4 (a pixel's four channels in 32 bits each).
    __m256i q[4];
    for (int h = 0; h < 2; ++h) {
        const __m256i lo = _mm256_unpacklo_epi16(gx[h], gy[h]), hi = _mm256_unpackhi_epi16(gx[h], gy[h]);
        q[2 * h] = _mm256_madd_epi16(lo, lo), q[2 * h + 1] = _mm256_madd_epi16(hi, hi);
    }
    const __m256i alpha = _mm256_srli_epi32(EdgesLoad(rows[1], x), 24);
    const __m256 K = _mm256_set1_ps(k);
    __m256i bytes[4];
    for (int i = 0; i < 4; ++i) {
        // The alpha of pixels i and i + 4 in all four channels of each.
        const __m256i a = i == 0 ? _mm256_shuffle_epi32(alpha, 0x00) : i == 1 ? _mm256_shuffle_epi32(alpha, 0x55)
                          : i == 2 ? _mm256_shuffle_epi32(alpha, 0xaa) : _mm256_shuffle_epi32(alpha, 0xff);
        const __m256 v = _mm256_mul_ps(K, _mm256_sqrt_ps(_mm256_cvtepi32_ps(q[i])));
        bytes[i] = _mm256_blend_epi32(Byte8(_mm256_min_ps(v, _mm256_cvtepi32_ps(a))), a, 0x88);
    }
    // Pixels 0, 1, 4, 5 and 2, 3, 6, 7 as words, then all eight in order as bytes.
    const __m256i words = _mm256_packus_epi16(_mm256_packus_epi32(bytes[0], bytes[1]), _mm256_packus_epi32(bytes[2], bytes[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), words);
}
#endif

// A row of Edges from the rows above, at and below it (edges extended); eight pixels at once with
// AVX2 away from the row's ends (`eight`), the same bytes.
void EdgesRow(const uint32_t* const rows[3], uint32_t* or_, int w, float k, bool eight) {
    int x = 0;
#ifdef __SSE2__
    if (eight && w >= 10) {
        EdgesRowOf(rows, or_, w, k, 0, 1);
        for (x = 1; x + 8 < w; x += 8) Edges8(rows, x, k, or_ + x);
    }
#else
    (void)eight;
#endif
    EdgesRowOf(rows, or_, w, k, x, w);
}

}  // namespace

QImage Edges(const QImage& src, double intensity) {
    if (src.isNull()) return QImage();
    QImage out = NewLike(src);
    const View s(src);
    const Rows o(out);
    const float k = float(intensity);
    const bool eight = EightAtOnce(s);
    ForRows(src.height(), src.width(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* rows[3] = {s.Row(std::max(y - 1, 0)), s.Row(y), s.Row(std::min(y + 1, s.h - 1))};
            EdgesRow(rows, o.Row(y), s.w, k, eight);
        }
    });
    return out;
}

StraightPixels EdgesPlaced(const StraightPixels& src, double intensity) {
    if (!StraightRows::Fit(src)) return {};
    const int w = src.colours.width(), h = src.colours.height();
    const bool opaque = AllLevelsZero(src.mask, src.mask.rect());
    PlacedRows out;
    // Each result pixel keeps its own pixel's alpha: the result's mask is the picture's own, shared.
    if (!out.Make(w, h, false)) return {};
    const StraightRows in(src);
    const float k = float(intensity);
    const bool eight = EightAtOnce(View(nullptr, w, h));
    ForRows(h, w, [&](int first, int end) {
        // The three rows a row reads, premultiplied once each in a ring (rows y - 1, y and y + 1
        // take different places).
        uint32_t* ring = PixelLine(size_t(w) * 3);
        int held[3] = {-1, -1, -1};
        const auto row = [&](int r) {
            uint32_t* slot = ring + size_t(r % 3) * size_t(w);
            if (held[r % 3] != r) {
                in.Row(r, slot);
                held[r % 3] = r;
            }
            return slot;
        };
        for (int y = first; y < end; ++y) {
            const uint32_t* rows[3] = {row(std::max(y - 1, 0)), row(y), row(std::min(y + 1, h - 1))};
            EdgesRow(rows, out.Row(y), w, k, eight);
            out.Finish(y, 0, w);
        }
    });
    return out.TakeKeeping(src.mask, opaque);
}

#ifdef __SSE2__
// One neighbour's channel v added to a pixel's sums of all neighbours and of those that are noise.
__attribute__((target("avx2"), always_inline)) inline void AddNeighbour(__m256 v, __m256 noise, __m256& all, __m256& near) {
    all = _mm256_add_ps(all, v);
    near = _mm256_add_ps(near, _mm256_and_ps(noise, v));
}

// A channel's smoothed value v where the lanes of `edge` are set: sharpened against the mean of all
// nine neighbours (their sum all), the centre's values at centre.
__attribute__((target("avx2"), always_inline)) inline __m256 SharpenedAtEdges(__m256 v, __m256 all, const float* centre, __m256 k, __m256 edge) {
    const __m256 sharpened = _mm256_add_ps(v, _mm256_mul_ps(k, _mm256_sub_ps(_mm256_loadu_ps(centre), _mm256_div_ps(all, _mm256_set1_ps(9.0f)))));
    return _mm256_blendv_ps(v, sharpened, edge);
}

// NoiseReduction's pixels x .. x + 7 of a row from its three rows' planes (rows[j][c]: blue,
// green, red, alpha, luma, a column of the edge before the first pixel) into d[0 .. 7], with AVX2:
// lane by lane the same sums in the same order, so the same bytes. The sums are named, one a
// register each (an array of them indexed in a loop stayed in memory).
__attribute__((target("avx2"))) void NoiseReduction8(float* const (*rows)[5], int x, float threshold, float k, uint32_t* d) {
    const __m256 sign = _mm256_set1_ps(-0.0f), limit = _mm256_set1_ps(threshold);
    const __m256 lc = _mm256_loadu_ps(rows[1][4] + x + 1);
    __m256 nearB = _mm256_setzero_ps(), nearG = nearB, nearR = nearB, nearA = nearB;
    __m256 allB = nearB, allG = nearB, allR = nearB, allA = nearB;
    __m256i count = _mm256_setzero_si256();
    for (int j = 0; j < 3; ++j) {
        float* const* row = rows[j];
        for (int i = 0; i < 3; ++i) {
            const int at = x + i;
            const __m256 noise = _mm256_cmp_ps(_mm256_andnot_ps(sign, _mm256_sub_ps(_mm256_loadu_ps(row[4] + at), lc)), limit, _CMP_LE_OQ);
            // The sums in the one-at-a-time order: red, green, blue, alpha.
            AddNeighbour(_mm256_loadu_ps(row[2] + at), noise, allR, nearR);
            AddNeighbour(_mm256_loadu_ps(row[1] + at), noise, allG, nearG);
            AddNeighbour(_mm256_loadu_ps(row[0] + at), noise, allB, nearB);
            AddNeighbour(_mm256_loadu_ps(row[3] + at), noise, allA, nearA);
            count = _mm256_sub_epi32(count, _mm256_castps_si256(noise));
        }
    }
    const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(count));
    const __m256 edge = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(9), count));
    const __m256 sharpness = _mm256_set1_ps(k);
    __m256 v[4];
    v[0] = SharpenedAtEdges(_mm256_mul_ps(nearB, inv), allB, rows[1][0] + x + 1, sharpness, edge);
    v[1] = SharpenedAtEdges(_mm256_mul_ps(nearG, inv), allG, rows[1][1] + x + 1, sharpness, edge);
    v[2] = SharpenedAtEdges(_mm256_mul_ps(nearR, inv), allR, rows[1][2] + x + 1, sharpness, edge);
    v[3] = _mm256_mul_ps(nearA, inv);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), Pack8(v));
}

// A row's pixels 1 .. n - 1 (with n - 1 - 8k left over: answers the first not done) as NoiseReduction's
// planes (c[0 .. 4]: blue, green, red, alpha, luma at index i of pixel i - 1), eight at once.
__attribute__((target("avx2"))) int NoisePlanes8(const uint32_t* row, float* const* c, int n) {
    int i = 1;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i - 1));
        const __m256 b = ChannelOf8(p, 0), g = ChannelOf8(p, 1), r = ChannelOf8(p, 2);
        _mm256_storeu_ps(c[0] + i, b);
        _mm256_storeu_ps(c[1] + i, g);
        _mm256_storeu_ps(c[2] + i, r);
        _mm256_storeu_ps(c[3] + i, ChannelOf8(p, 3));
        _mm256_storeu_ps(c[4] + i, Luma8(b, g, r));
    }
    return i;
}
#endif

namespace {

// The noise reduction of a w x h picture whose premultiplied row y rowOf(y, made) answers (made in
// `made`, w pixels of the thread's own, where the picture is not held so), into the rows o; done(y)
// takes each row once it is written.
template <class RowOf, class Done>
void NoiseReductionOf(int w, int h, RowOf rowOf, const Rows& o, bool eight, double noiseLevel, double sharpness, Done done) {
    const float threshold = float(noiseLevel) * 255.0f;
    const float k = float(sharpness);
    ForRows(h, w, [&](int first, int end) {
        // The three rows' components and lumas as floats, a column of the edge repeated at each
        // end, so the pixels' neighbourhoods read straight and the sums take no branches (on a
        // photo the test against the noise level went either way and the branches guessed wrong).
        // The same sums in the same order as one neighbour at a time.
        // The rows are kept per thread: a band is a few rows, and fresh memory for each would cost
        // more in page faults than the sums.
        struct Plane {
            float* c[5];  // b, g, r, a, luma
        };
        static thread_local std::vector<float> scratch;
        const size_t line = size_t(w) + 2;
        if (scratch.size() < 15 * line) scratch.resize(15 * line);
        Plane planes[3];
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 5; ++l) planes[j].c[l] = scratch.data() + size_t(j * 5 + l) * line;
        uint32_t* made = PixelLine(size_t(w));
        auto fill = [&](Plane& p, int y) {
            const uint32_t* row = rowOf(std::clamp(y, 0, h - 1), made);
            int i = 0;
#ifdef __SSE2__
            if (eight) {
                // The edge columns one at a time, the row between eight at once.
                for (const int e : {0, w + 1}) {
                    const Px px = Unpack(row[e == 0 ? 0 : w - 1]);
                    p.c[0][e] = px.b, p.c[1][e] = px.g, p.c[2][e] = px.r, p.c[3][e] = px.a;
                    p.c[4][e] = Luma(px);
                }
                i = NoisePlanes8(row, p.c, w + 1);
            }
#endif
            for (; i < w + 2; ++i) {
                const Px px = Unpack(row[std::clamp(i - 1, 0, w - 1)]);
                p.c[0][i] = px.b, p.c[1][i] = px.g, p.c[2][i] = px.r, p.c[3][i] = px.a;
                p.c[4][i] = Luma(px);
            }
        };
        for (int y = first; y < end; ++y) {
            uint32_t* or_ = o.Row(y);
            // The rows above and at this one are those of the row before, moved up: only the row
            // below is new.
            if (y == first) {
                for (int j = 0; j < 3; ++j) fill(planes[j], y - 1 + j);
            } else {
                std::rotate(planes, planes + 1, planes + 3);
                fill(planes[2], y + 1);
            }
            const float* cb = planes[1].c[0] + 1;
            const float* cg = planes[1].c[1] + 1;
            const float* cr = planes[1].c[2] + 1;
            const float* cl = planes[1].c[4] + 1;
            int x = 0;
#ifdef __SSE2__
            if (eight) {
                float* rows[3][5];
                for (int j = 0; j < 3; ++j)
                    for (int l = 0; l < 5; ++l) rows[j][l] = planes[j].c[l];
                for (; x + 8 <= w; x += 8) NoiseReduction8(rows, x, threshold, k, or_ + x);
            }
#endif
            for (; x < w; ++x) {
                const float lc = cl[x];
                Px near{0, 0, 0, 0}, all{0, 0, 0, 0};
                int count = 0;
                for (int j = 0; j < 3; ++j) {
                    const Plane& p = planes[j];
                    for (int i = 0; i < 3; ++i) {
                        const int at = x + i;
                        const float pb = p.c[0][at], pg = p.c[1][at], pr = p.c[2][at], pa = p.c[3][at];
                        all.r += pr, all.g += pg, all.b += pb, all.a += pa;
                        // Differences below the noise level are noise: smoothed away (adding 0 leaves a
                        // sum as it was).
                        const bool noise = std::fabs(p.c[4][at] - lc) <= threshold;
                        near.r += noise ? pr : 0.0f, near.g += noise ? pg : 0.0f, near.b += noise ? pb : 0.0f, near.a += noise ? pa : 0.0f;
                        count += noise ? 1 : 0;
                    }
                }
                const float inv = 1.0f / float(count);
                Px v{near.b * inv, near.g * inv, near.r * inv, near.a * inv};
                // Larger ones are edges: sharpened against the neighbourhood's mean.
                if (count < 9) {
                    v.r += k * (cr[x] - all.r / 9.0f);
                    v.g += k * (cg[x] - all.g / 9.0f);
                    v.b += k * (cb[x] - all.b / 9.0f);
                }
                or_[x] = Pack(v.r, v.g, v.b, v.a);
            }
            done(y);
        }
    });
}

}  // namespace

QImage NoiseReduction(const QImage& src, double noiseLevel, double sharpness) {
    if (src.isNull()) return QImage();
    QImage out = NewLike(src);
    const View s(src);
    NoiseReductionOf(s.w, s.h, [&s](int y, uint32_t*) { return s.Row(y); }, Rows(out), EightAtOnce(s), noiseLevel, sharpness, [](int) {});
    return out;
}

StraightPixels NoiseReductionPlaced(const StraightPixels& src, double noiseLevel, double sharpness) {
    if (!StraightRows::Fit(src)) return {};
    const int w = src.colours.width(), h = src.colours.height();
    PlacedRows out;
    if (!out.Make(w, h)) return {};
    const StraightRows in(src);
    const Rows o(out.colours);
    // Each row read premultiplied into the thread's line, each result row made colours and levels
    // while it is in the cache.
    NoiseReductionOf(w, h, [&in](int y, uint32_t* line) {
        in.Row(y, line);
        return static_cast<const uint32_t*>(line);
    }, o,
                     EightAtOnce(View(nullptr, w, h)), noiseLevel, sharpness, [&out, w](int y) { out.Finish(y, 0, w); });
    return out.Take();
}

// A copy with rows and columns exchanged.
QImage Transposed(const QImage& src) {
    QImage out = NewPixels(src.height(), src.width());
    const View in(src);
    const Rows o(out);
    ForRows(out.height(), out.width(), [&](int first, int end) {
        const int outWidth = out.width();  // once: an out-of-line call in the loop's test
        for (int y = first; y < end; ++y) {
            uint32_t* d = o.Row(y);
            for (int x = 0; x < outWidth; ++x) d[x] = in.Row(x)[y];
        }
    });
    return out;
}

// The motion blur along a direction within 45 degrees of the rows, at a cost per pixel that does
// not grow with the radius. The path of pixel (x, y) meets column x + k at row y + k m; in the
// picture sheared by m (column X moved up by X m rows, linear between rows) all those points lie
// on one row, y - x m, so the path's mean is a running box along the sheared rows, read back
// between the two rows about y - x m. Each coordinate is clamped on its own, as when sampling
// outside the picture. The box has width 2 r + 1 columns (r = the radius across), its end columns
// weighted by the fraction. Tiles of the output keep the sheared rows they need small.
QImage MotionBlurAcross(const QImage& src, double r, double m) {
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    const int w = src.width(), h = src.height();
    const double a = r + 0.5;
    const int edge = int(std::floor(a));   // the end columns' offset
    const float endWeight = float(a - edge);
    const int full = edge - 1;             // columns of weight 1 each side
    const float inv = 1.0f / (float(2 * full + 1) + 2.0f * endWeight);
    // A tile's sheared rows span its own rows and tw |m| more: steeper paths take taller tiles.
    const int tw = std::max(128, 2 * edge), th = std::max({32, tw / 4, std::min(128, int(tw * std::fabs(m)))});
    const int tilesAcross = (w + tw - 1) / tw, tileRows = (h + th - 1) / th;
    // A row of tiles at a time: there are few.
    PicEditBands::Run(tileRows, 1, int64_t(w) * th * 8, [&](int first, int end) {
        std::vector<float> prefix, boxes;
        for (int ty = first; ty < end; ++ty) {
            const int y0 = ty * th, y1 = std::min(h, y0 + th);
            for (int tx = 0; tx < tilesAcross; ++tx) {
                const int x0 = tx * tw, x1 = std::min(w, x0 + tw);
                // Sheared rows j (y - x m between them) and columns X of the tile's paths.
                const double lo = std::min(y0 - x0 * m, y0 - (x1 - 1) * m), hi = std::max((y1 - 1) - x0 * m, (y1 - 1) - (x1 - 1) * m);
                const int j0 = int(std::floor(lo)), j1 = int(std::floor(hi)) + 1;
                const int c0 = x0 - edge, cols = (x1 - x0) + 2 * edge;
                const size_t stride = size_t(x1 - x0) * 4;  // a row of boxes
                prefix.assign(size_t(cols + 1) * 4, 0.0f);
                boxes.resize(stride * size_t(j1 - j0 + 1));
                for (int j = j0; j <= j1; ++j) {
                    // Prefix sums along the sheared row: prefix[i] = columns c0 .. c0 + i - 1.
                    float* p = prefix.data();
                    for (int i = 0; i < cols; ++i) {
                        const int X = c0 + i;
                        const double row = j + X * m;
                        const int r0 = int(Floor(row));
                        const float f = float(row - r0);
                        const int col = std::clamp(X, 0, w - 1);
                        const uint32_t t = in.Row(std::clamp(r0, 0, h - 1))[col];
                        const uint32_t b = in.Row(std::clamp(r0 + 1, 0, h - 1))[col];
#ifdef __SSE2__
                        const __m128 tv = UnpackLanes(t), bv = UnpackLanes(b);
                        const __m128 mixed = _mm_add_ps(tv, _mm_mul_ps(_mm_sub_ps(bv, tv), _mm_set1_ps(f)));
                        _mm_storeu_ps(p + (i + 1) * 4, _mm_add_ps(_mm_loadu_ps(p + i * 4), mixed));
#else
                        const Px tp = Unpack(t), bp = Unpack(b);
                        const float tl[4] = {tp.b, tp.g, tp.r, tp.a}, bl[4] = {bp.b, bp.g, bp.r, bp.a};
                        for (int l = 0; l < 4; ++l) p[(i + 1) * 4 + l] = p[i * 4 + l] + (tl[l] + (bl[l] - tl[l]) * f);
#endif
                    }
                    // The box about each column x of the tile along this sheared row.
                    float* box = boxes.data() + size_t(j - j0) * stride;
                    for (int x = x0; x < x1; ++x) {
                        const int i = x - c0;
                        float* v = box + (x - x0) * 4;
#ifdef __SSE2__
                        const __m128 mid = _mm_sub_ps(_mm_loadu_ps(p + (i + full + 1) * 4), _mm_loadu_ps(p + (i - full) * 4));
                        const __m128 ends = _mm_add_ps(_mm_sub_ps(_mm_loadu_ps(p + (i + edge + 1) * 4), _mm_loadu_ps(p + (i + edge) * 4)),
                                                       _mm_sub_ps(_mm_loadu_ps(p + (i - edge + 1) * 4), _mm_loadu_ps(p + (i - edge) * 4)));
                        _mm_storeu_ps(v, _mm_mul_ps(_mm_add_ps(mid, _mm_mul_ps(_mm_set1_ps(endWeight), ends)), _mm_set1_ps(inv)));
#else
                        for (int l = 0; l < 4; ++l) {
                            const float mid = p[(i + full + 1) * 4 + l] - p[(i - full) * 4 + l];
                            const float ends = (p[(i + edge + 1) * 4 + l] - p[(i + edge) * 4 + l]) + (p[(i - edge + 1) * 4 + l] - p[(i - edge) * 4 + l]);
                            v[l] = (mid + endWeight * ends) * inv;
                        }
#endif
                    }
                }
                // Each pixel mixes the boxes of the two sheared rows about y - x m.
                for (int y = y0; y < y1; ++y) {
                    uint32_t* d = o.Row(y);
                    for (int x = x0; x < x1; ++x) {
                        const double row = y - x * m;
                        const int j = int(Floor(row));
                        const float f = float(row - j);
                        const float* t = boxes.data() + size_t(j - j0) * stride + (x - x0) * 4;
                        const float* b = t + stride;
#ifdef __SSE2__
                        const __m128 tv = _mm_loadu_ps(t);
                        d[x] = PackLanes(_mm_add_ps(tv, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b), tv), _mm_set1_ps(f))));
#else
                        float v[4];
                        for (int l = 0; l < 4; ++l) v[l] = t[l] + (b[l] - t[l]) * f;
                        d[x] = Pack(v[2], v[1], v[0], v[3]);
#endif
                    }
                }
            }
        }
    }, nullptr, {});
    return out;
}

QImage MotionBlur(const QImage& src, double radius, double angle) {
    if (src.isNull()) return QImage();
    if (!(radius >= 0.5)) return src.copy();
    const double c = std::cos(angle), s = std::sin(angle);
    const int r = int(std::lround(radius));
    if (std::fabs(s) < 1e-4 || std::fabs(c) < 1e-4) {
        // Along a row or a column: one exact running box.
        Plan plan;
        plan.boxes = true;
        plan.radii = {r, 0, 0};
        QImage out = NewLike(src);
        if (std::fabs(s) < 1e-4) HorizontalPass(src, out, plan);
        else VerticalPass(src, out, plan);
        return out;
    }
    const double dx = c, dy = -s;  // rows grow downwards
    // Any other direction: a running box along the sheared picture, turned so that the path runs
    // within 45 degrees of the rows. Very long paths (beyond the dialogs' range) take evenly spaced
    // samples instead, their number bounded, which keeps the tiles' rows small.
    const double across = radius * std::max(std::fabs(dx), std::fabs(dy));
    if (across >= 0.5 && across <= 256) {
        if (std::fabs(dx) >= std::fabs(dy)) return MotionBlurAcross(src, across, dy / dx);
        return Transposed(MotionBlurAcross(Transposed(src), across, dx / dy));
    }
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    const int n = std::clamp(2 * r + 1, 3, 65);
    ForRows(src.height(), int64_t(src.width()) * n / 4, [&](int first, int end) {
        const int srcWidth = src.width();  // once: an out-of-line call in the loop's test
        for (int y = first; y < end; ++y) {
            uint32_t* or_ = o.Row(y);
            for (int x = 0; x < srcWidth; ++x) {
                or_[x] = MeanAlong(in, x + 0.5 - radius * dx, y + 0.5 - radius * dy, 2.0 * radius * dx / (n - 1),
                                   2.0 * radius * dy / (n - 1), n);
            }
        }
    });
    return out;
}

StraightPixels MotionBlurPlaced(const StraightPixels& src, double radius, double angle) {
    // Along a row only: one exact running box, as MotionBlur makes it.
    if (!StraightRows::Fit(src) || !(radius >= 0.5) || !(std::fabs(std::sin(angle)) < 1e-4)) return {};
    Plan plan;
    plan.boxes = true;
    plan.radii = {int(std::lround(radius)), 0, 0};
    PlacedRows out;
    if (!out.Make(src.colours.width(), src.colours.height())) return {};
    const StraightRows in(src);
    HorizontalPassOf(in.colours, &in, Rows(out.colours), &out, plan, src.colours.height());
    return out.Take();
}

namespace {

// A pixel's ray to the zoom's centre, in single precision, so that eight lanes at once take the
// very steps of one pixel at a time, and cheaply (no double-precision root or divisions): the
// pixel's centre, the offsets to the zoom's centre and its distance.
struct Ray {
    float px, py, dx, dy, dist;
};

inline Ray RayOf(int x, int y, float cx, float cy) {
    Ray r;
    r.px = float(x) + 0.5f;
    r.py = float(y) + 0.5f;
    r.dx = cx - r.px;
    r.dy = cy - r.py;
    r.dist = std::sqrt(r.dx * r.dx + r.dy * r.dy);
    return r;
}

// The samples of a streak of length len: its length rounded up and one, within bounds.
inline int StreakSamples(float len) { return std::clamp(int(-Floor(-double(len))) + 1, 2, kZoomSamples); }

// The exact streak of a pixel: n bilinear samples from its centre towards the zoom's, spread over
// the amount or the distance, whichever is less.
uint32_t ZoomStreak(const View& in, const Ray& r, float amount) {
    const float len = std::min(amount, r.dist);
    if (len < 0.5f) return in.At(int(Floor(r.px)), int(Floor(r.py)));
    const int n = StreakSamples(len);
    const float k = len / float(n - 1) / r.dist;
    return MeanAlong(in, r.px, r.py, r.dx * k, r.dy * k, n);
}

#ifdef __SSE2__
// RayOf for the eight neighbouring pixels x .. x + 7 of row y, lane by lane its operations.
struct Rays8 {
    __m256 px, py, dx, dy, dist;
};

__attribute__((target("avx2"))) inline Rays8 RaysOf8(int x, int y, float cx, float cy) {
    Rays8 r;
    const __m256 half = _mm256_set1_ps(0.5f);
    r.px = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))), half);
    r.py = _mm256_add_ps(_mm256_set1_ps(float(y)), half);
    r.dx = _mm256_sub_ps(_mm256_set1_ps(cx), r.px);
    r.dy = _mm256_sub_ps(_mm256_set1_ps(cy), r.py);
    r.dist = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(r.dx, r.dx), _mm256_mul_ps(r.dy, r.dy)));
    return r;
}

// Which of eight paths given in singles (pixel centres, steps) may take fixed-point samples at once
// (a bit per lane): the picture FixedFits and the path keeps inside, a hundredth of a pixel further
// in than PathInside with kFixedMargin asks (which covers the singles' rounding here), so that the
// path also passes PathInside, and one path at a time takes the same samples. A lane's samples hang
// on nothing but its own path: the lanes that may be taken are, whatever the others hold.
__attribute__((target("avx2"))) inline int FixedPathsInside8(const View& in, __m256 x, __m256 y, __m256 dx, __m256 dy, int n) {
    if (!FixedFits(in)) return 0;
    const __m256 half = _mm256_set1_ps(0.5f), last = _mm256_set1_ps(float(n - 1)), least = _mm256_set1_ps(float(kFixedMargin + 0.01));
    const __m256 x0 = _mm256_sub_ps(x, half), y0 = _mm256_sub_ps(y, half);
    const __m256 x1 = _mm256_add_ps(x0, _mm256_mul_ps(dx, last)), y1 = _mm256_add_ps(y0, _mm256_mul_ps(dy, last));
    const __m256 inX = _mm256_and_ps(_mm256_cmp_ps(_mm256_min_ps(x0, x1), least, _CMP_GE_OQ),
                                     _mm256_cmp_ps(_mm256_max_ps(x0, x1), _mm256_set1_ps(float(in.w - 1.02)), _CMP_LT_OQ));
    const __m256 inY = _mm256_and_ps(_mm256_cmp_ps(_mm256_min_ps(y0, y1), least, _CMP_GE_OQ),
                                     _mm256_cmp_ps(_mm256_max_ps(y0, y1), _mm256_set1_ps(float(in.h - 1.02)), _CMP_LT_OQ));
    return _mm256_movemask_ps(_mm256_and_ps(inX, inY));
}

// Eight lanes' values, those not among `lanes` (a bit per lane, one at least) replaced by the first
// lane's that is: paths that lie inside in place of the others, whose results are not kept.
__attribute__((target("avx2"))) inline __m256 FillLanes(__m256 v, int lanes) {
    const __m256 first = _mm256_permutevar8x32_ps(v, _mm256_set1_epi32(__builtin_ctz(unsigned(lanes))));
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256 keep = _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(lanes), bits), bits));
    return _mm256_blendv_ps(first, v, keep);
}


// Eight paths' starts less half a pixel and steps as the floats the eight lanes take.
struct Paths8 {
    __m256 x, y, dx, dy;
};

// The paths from the pixel centres (x, y) in steps (dx, dy): starts less half a pixel (the same
// floats as SumAlong's of the centres widened to doubles).
__attribute__((target("avx2"))) inline Paths8 PathsFrom(__m256 x, __m256 y, __m256 dx, __m256 dy) {
    const __m256 half = _mm256_set1_ps(0.5f);
    return {_mm256_sub_ps(x, half), _mm256_sub_ps(y, half), dx, dy};
}

// The means of n samples along eight paths (sums times inv), packed into d[l] for the lanes among
// `lanes`. `own`: the paths start at the centres of the pixels own[0 .. 7] of `in` (AddFixed8).
__attribute__((target("avx2"))) inline void MeanOf8(const View& in, const Paths8& p, int n, Grid grid, float inv, int lanes, uint32_t* d,
                                                    const uint32_t* own) {
    if (grid == Grid::Coarse) {
        __m128i acc[8];
        AddFixed8(in, p.x, p.y, p.dx, p.dy, n, 1, acc, false, own);
        StoreLanes(PackFixed8(acc, inv), lanes, d);
        return;
    }
    __m256 sum[4];
    SumAlong8Fine(in, p.x, p.y, p.dx, p.dy, n, sum, inv, own);
    StoreLanes(Pack8(sum), lanes, d);
}

// Eight neighbours' paths in singles: pixel centres and steps, and which may be taken at once (a bit
// per lane). Worked out for a stretch of a row first, the roots and divisions of its rays overlap
// each other rather than wait before each eight's samples.
// `inside`: all their samples lie so far inside the picture that they need no checking (MarkInside).
struct Steps8 {
    alignas(32) float px[8], py[8], sx[8], sy[8];
    int ok;
    bool inside;
};

// Marks the eight-pixel groups of steps from x0 of row y that lie `margin` pixels or more inside the
// picture (margin < 0: none): a margin of the streak's length and a few pixels keeps every sample
// of their paths inside, as FixedPathsInside8 asks, whatever the rounding of their steps.
inline void MarkInside(Steps8* steps, int x0, int groups, int y, const View& in, int margin) {
    const bool rowInside = margin >= 0 && y >= margin && y < in.h - margin;
    for (int j = 0; j < groups; ++j) {
        const int x = x0 + 8 * j;
        steps[j].inside = rowInside && x >= margin && x + 7 < in.w - margin;
    }
}

// MarkInside's margin for streaks of the given length in a picture (none where it does not FixedFit).
inline int InsideMargin(const View& in, float length) { return FixedFits(in) ? int(std::ceil(double(length))) + 3 : -1; }

__attribute__((target("avx2"))) inline void Store(Steps8& s, const Rays8& r, __m256 sx, __m256 sy, int ok) {
    _mm256_store_ps(s.px, r.px), _mm256_store_ps(s.py, r.py), _mm256_store_ps(s.sx, sx), _mm256_store_ps(s.sy, sy);
    s.ok = ok;
}

// The short streaks' steps for the eight-pixel groups from x0 of row y (`step`: the amount over the
// samples less one), ok for the pixels at least the amount from the centre.
__attribute__((target("avx2"))) void ShortSteps8(int x0, int groups, int y, float cx, float cy, float amount, float step, Steps8* out) {
    for (int j = 0; j < groups; ++j) {
        const Rays8 r = RaysOf8(x0 + 8 * j, y, cx, cy);
        const int ok = _mm256_movemask_ps(_mm256_cmp_ps(r.dist, _mm256_set1_ps(amount), _CMP_GE_OQ));
        const __m256 k = _mm256_div_ps(_mm256_set1_ps(step), r.dist);
        Store(out[j], r, _mm256_mul_ps(r.dx, k), _mm256_mul_ps(r.dy, k), ok);
    }
}

// The eight pixels' paths of s that are ok and lie inside (the lanes returned, a bit each), the
// others filled in with one of those (FillLanes); none when no lane is.
__attribute__((target("avx2"))) inline int TakenPaths8(const View& in, const Steps8& s, int n, Paths8& p) {
    __m256 px = _mm256_load_ps(s.px), py = _mm256_load_ps(s.py), sx = _mm256_load_ps(s.sx), sy = _mm256_load_ps(s.sy);
    const int lanes = s.inside ? s.ok : s.ok & FixedPathsInside8(in, px, py, sx, sy, n);
    if (lanes == 0) return 0;
    if (lanes != 0xff) px = FillLanes(px, lanes), py = FillLanes(py, lanes), sx = FillLanes(sx, lanes), sy = FillLanes(sy, lanes);
    p = PathsFrom(px, py, sx, sy);
    return lanes;
}

// The short streaks of the eight pixels of s that are ok and lie inside (FixedPathsInside8) into
// d[0 ..]: the lanes written (a bit each). Lane by lane the operations of one pixel at a time, the
// samples SumAlongFine's. `own`: the eight pixels in `in`.
__attribute__((target("avx2"))) int ZoomStreaks8(const View& in, const Steps8& s, int n, float inv, uint32_t* d, const uint32_t* own) {
    Paths8 p;
    const int lanes = TakenPaths8(in, s, n, p);
    if (lanes != 0) MeanOf8(in, p, n, Grid::Fine, inv, lanes, d, own);
    return lanes;
}

// LongerRuns' steps for the eight-pixel groups from x0 of row y (`shift` apart), ok for the pixels
// not at the centre.
__attribute__((target("avx2"))) void LongerSteps8(int x0, int groups, int y, float cx, float cy, float shift, Steps8* out) {
    for (int j = 0; j < groups; ++j) {
        const Rays8 r = RaysOf8(x0 + 8 * j, y, cx, cy);
        const int ok = _mm256_movemask_ps(_mm256_cmp_ps(r.dist, _mm256_set1_ps(kAtCentre), _CMP_GE_OQ));
        const __m256 k = _mm256_div_ps(_mm256_set1_ps(shift), r.dist);
        Store(out[j], r, _mm256_mul_ps(r.dx, k), _mm256_mul_ps(r.dy, k), ok);
    }
}

// LongerRuns for the eight pixels of s that are ok and whose paths lie inside, into d[0 ..]: the
// lanes written (a bit each). `own`: the eight pixels in `in`.
__attribute__((target("avx2"))) int LongerRuns8(const View& in, const Steps8& s, int radix, uint32_t* d, const uint32_t* own) {
    Paths8 p;
    const int lanes = TakenPaths8(in, s, radix, p);
    if (lanes != 0) MeanOf8(in, p, radix, Grid::Coarse, 1.0f / float(radix), lanes, d, own);
    return lanes;
}
#endif

// One length of the runs a streak is cut into: `count` runs of `run` samples from the picture of
// such runs (`picture`), starting `covered` samples along.
struct RunDigit {
    int picture, count, run, covered;
};

#ifdef __SSE2__
// The long streaks of pixels x .. x + 7 of row y into d[x ..], when each takes the runs (at least
// the amount from the centre, its streak ending inside) and all its runs' paths lie inside:
// otherwise false, nothing written. Lane by lane the operations of one pixel at a time.
// The runs' steps for the eight-pixel groups from x0 of row y (`step` apart): ok for the pixels that
// take the runs (at least the amount from the centre, the streak ending inside a picture of w by h;
// the groups marked inside (MarkInside, first) end inside).
__attribute__((target("avx2"))) void ZoomSteps8(int x0, int groups, int y, float cx, float cy, float amount, float step, int w, int h,
                                                Steps8* out) {
    for (int j = 0; j < groups; ++j) {
        const Rays8 r = RaysOf8(x0 + 8 * j, y, cx, cy);
        const __m256 length = _mm256_set1_ps(amount), half = _mm256_set1_ps(0.5f);
        const __m256 k = _mm256_div_ps(_mm256_set1_ps(step), r.dist);
        if (out[j].inside) {
            // The streaks end inside (within their length of the pixels): only those near the centre are exact.
            Store(out[j], r, _mm256_mul_ps(r.dx, k), _mm256_mul_ps(r.dy, k), _mm256_movemask_ps(_mm256_cmp_ps(r.dist, length, _CMP_GE_OQ)));
            continue;
        }
        const __m256 ka = _mm256_div_ps(length, r.dist);
        const __m256 ex = _mm256_add_ps(r.px, _mm256_mul_ps(r.dx, ka)), ey = _mm256_add_ps(r.py, _mm256_mul_ps(r.dy, ka));
        const __m256 exact = _mm256_or_ps(
            _mm256_or_ps(_mm256_cmp_ps(r.dist, length, _CMP_LT_OQ), _mm256_cmp_ps(ex, half, _CMP_LT_OQ)),
            _mm256_or_ps(_mm256_cmp_ps(ey, half, _CMP_LT_OQ), _mm256_or_ps(_mm256_cmp_ps(ex, _mm256_set1_ps(float(w) - 0.5f), _CMP_GT_OQ),
                                                                           _mm256_cmp_ps(ey, _mm256_set1_ps(float(h) - 0.5f), _CMP_GT_OQ))));
        Store(out[j], r, _mm256_mul_ps(r.dx, k), _mm256_mul_ps(r.dy, k), _mm256_movemask_ps(exact) ^ 0xff);
    }
}

// The layout of the long streaks of the eight pixels of s that are ok and all of whose runs' paths
// lie inside (every run's samples, times the run's length, one entry per run from e, but for the
// first, at the pixel itself; the other lanes' paths filled in with one of those): the lanes laid
// out, a bit each. Lane by lane the operations of one pixel at a time (ZoomRunsOne); MeanOfLayout8
// then sums the streak's n samples, the first from the pixels of the first run's picture.
__attribute__((target("avx2"))) int LayZoomRuns8(const std::vector<View>& views, const std::vector<RunDigit>& digits, const Steps8& s,
                                                 FixedEntry* e) {
    int lanes = s.ok;
    // A digit per picture of runs and the picture itself: a few.
    const size_t count = digits.size();
    if (lanes == 0 || count > 4) return 0;
    __m256 px = _mm256_load_ps(s.px), py = _mm256_load_ps(s.py), ux = _mm256_load_ps(s.sx), uy = _mm256_load_ps(s.sy);
    Paths8 paths[4];
    // The runs' paths and which lanes keep inside; where some do not, once more with those filled in.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < count; ++i) {
            const RunDigit& g = digits[i];
            const __m256 covered = _mm256_set1_ps(float(g.covered)), run = _mm256_set1_ps(float(g.run));
            const __m256 sx = _mm256_add_ps(px, _mm256_mul_ps(ux, covered)), sy = _mm256_add_ps(py, _mm256_mul_ps(uy, covered));
            const __m256 tx = _mm256_mul_ps(ux, run), ty = _mm256_mul_ps(uy, run);
            if (pass == 0 && !s.inside) lanes &= FixedPathsInside8(views[size_t(g.picture)], sx, sy, tx, ty, g.count);
            paths[i] = PathsFrom(sx, sy, tx, ty);
        }
        if (lanes == 0) return 0;
        if (lanes == 0xff || pass == 1) break;
        px = FillLanes(px, lanes), py = FillLanes(py, lanes), ux = FillLanes(ux, lanes), uy = FillLanes(uy, lanes);
    }
    // The first run starts at the pixel's centre (nothing covered): its first sample is the pixel of
    // its picture, which MeanOfLayout8 reads as it is.
    for (size_t i = 0; i < count; ++i) {
        const RunDigit& g = digits[i];
        const int skip = i == 0 ? 1 : 0;
        LayFixed8(views[size_t(g.picture)], paths[i].x, paths[i].y, paths[i].dx, paths[i].dy, skip, g.count - skip, g.run, e);
        e += g.count - skip;
    }
    return lanes;
}
#endif

// The long streak of one pixel (its centre px, py, its step ux, uy towards the zoom's centre) from
// the runs: where every run's path lies inside its picture (PathInside with kFixedMargin) and the
// pictures FixedFit, the samples in fixed point, each times its run's length, in one exact sum of
// the streak's n samples; elsewhere each run's SumAlongFixed times its length, added in singles.
uint32_t ZoomRunsOne(const std::vector<View>& views, const std::vector<RunDigit>& digits, float px, float py, float ux, float uy, int n,
                     float inv) {
    bool fixed = true;
    for (const RunDigit& g : digits) {
        const View& v = views[size_t(g.picture)];
        const float covered = float(g.covered), run = float(g.run);
        fixed = fixed && FixedFits(v) && PathInside(v, px + ux * covered, py + uy * covered, ux * run, uy * run, g.count, kFixedMargin);
    }
    if (fixed) {
        int32_t acc[4] = {};
        for (const RunDigit& g : digits) {
            const float covered = float(g.covered), run = float(g.run);
            const float sx = px + ux * covered, sy = py + uy * covered;
            ForFixedSamples(views[size_t(g.picture)], sx - 0.5f, sy - 0.5f, ux * run, uy * run, g.count,
                            [&acc, &g](int32_t x, int32_t y, const uint32_t* top, const uint32_t* bottom) {
                                const int wx = FixedWeightX(x), wy = FixedWeightY(y);
                                for (int c = 0; c < 4; ++c) acc[c] += g.run * FixedMix(top, bottom, c, wx, wy, kFixedX, kFixedY, 0);
                            });
        }
        return Pack(FixedSum(acc[2]) * inv, FixedSum(acc[1]) * inv, FixedSum(acc[0]) * inv, FixedSum(acc[3]) * inv);
    }
    Px t{0, 0, 0, 0};
    for (const RunDigit& g : digits) {
        const float covered = float(g.covered), run = float(g.run);
        const Px s = SumAlongFixed(views[size_t(g.picture)], px + ux * covered, py + uy * covered, ux * run, uy * run, g.count);
        t.b += s.b * run, t.g += s.g * run, t.r += s.r * run, t.a += s.a * run;
    }
    return Pack(t.r * inv, t.g * inv, t.b * inv, t.a * inv);
}

// Rows first .. end - 1 of the picture whose pixels are the means of `radix` runs of the given
// picture (in), `run` samples (spaced step apart towards the centre) each, laid end to end along the
// pixel's ray: runs of radix times the length (`shift`: the step times run). A run starting further
// along the ray keeps its direction, so it is one bilinear sample of the shorter runs' picture.
// Samples in fixed point (SumAlongFixed) where their paths lie inside. `w`: the pictures' width.
// `margin`: MarkInside's.
void LongerRunsRows(const View& in, const Rows& o, int w, float cx, float cy, float shift, int radix, bool eight, int margin, int first,
                    int end) {
    const float inv = 1.0f / float(radix);
    Paths paths;
    std::vector<int> at;
    std::vector<Px> sums;
#ifdef __SSE2__
    std::vector<Steps8> steps(kPathChunk / 8);
#endif
    for (int y = first; y < end; ++y) {
        uint32_t* d = o.Row(y);
        for (int x0 = 0; x0 < w; x0 += kPathChunk) {
            paths.Clear(), at.clear();
            const int x1 = std::min(w, x0 + kPathChunk);
#ifdef __SSE2__
            if (eight) {
                LongerSteps8(x0, (x1 - x0) / 8, y, cx, cy, shift, steps.data());
                MarkInside(steps.data(), x0, (x1 - x0) / 8, y, in, margin);
            }
#endif
            int group = x0, done = 0;  // the current eight's first pixel and those of them made at once (a bit each)
            for (int x = x0; x < x1; ++x) {
#ifdef __SSE2__
                // Eight pixels at once where they can be.
                if (eight && (x - x0) % 8 == 0) {
                    group = x, done = x + 8 <= x1 ? LongerRuns8(in, steps[size_t(x - x0) / 8], radix, d + x, in.Row(y) + x) : 0;
                    if (done == 0xff) {
                        x += 7;
                        continue;
                    }
                }
                if (x - group < 8 && (done >> (x - group) & 1)) continue;
#endif
                const Ray r = RayOf(x, y, cx, cy);
                if (r.dist < kAtCentre) {
                    d[x] = in.Row(y)[x];
                    continue;
                }
                const float k = shift / r.dist;
                paths.Add(r.px, r.py, r.dx * k, r.dy * k);
                at.push_back(x);
            }
            MeansInto(in, paths, at, radix, Grid::Coarse, inv, sums, d);
        }
    }
}

// Rows of pictures made one from another, band by band: a band of a later picture once the bands of
// the earlier ones it reads are made. Each core starts on a range of the last picture's bands of its
// own (the picture cut into as many ranges as there are cores) and takes them from the top; just
// before each, it makes the bands of the earlier pictures that band reads and no core has begun. So
// what a core reads it has mostly written itself a moment before, still in its own caches: rows
// another core wrote cost several times as much to read. A core whose range has run out takes the
// later half of the largest range left, so that none waits long for the last. A band that another
// core is making is waited for; a core waits only before it begins a band, never while it makes one,
// so no wait goes round in a circle, and a single thread makes every band itself.
class BandPipeline {
public:
    static constexpr int kBandRows = 8;

    // `stages` pictures of `rows` rows; a row of a stage reads the rows of the earlier stages from
    // `above` rows above it to `below` rows below it.
    BandPipeline(int stages, int rows, int above, int below) : m_stages(stages), m_rows(rows), m_above(above), m_below(below) {
        m_bands = (rows + kBandRows - 1) / kBandRows;
        m_state = std::make_unique<std::atomic<int>[]>(size_t(m_stages) * size_t(m_bands));
        for (size_t i = 0; i < size_t(m_stages) * size_t(m_bands); ++i) m_state[i].store(kNotBegun, std::memory_order_relaxed);
    }

    // Runs work(stage, first, end) for every band that the last picture's bands read and theirs, on
    // every core (ForRows).
    template <typename Work>
    void Run(int64_t pixelsPerBand, const Work& work) {
        const int workers = std::max(1, int(PicEditBands::ThreadCount()));
        // Each core's range of bands left (first and end, packed), on a cache line of its own.
        struct alignas(64) Range {
            std::atomic<uint64_t> bands{0};
        };
        std::vector<Range> ranges(static_cast<size_t>(workers));
        for (int i = 0; i < workers; ++i)
            ranges[size_t(i)].bands.store(Pack(int(int64_t(m_bands) * i / workers), int(int64_t(m_bands) * (i + 1) / workers)));
        // A piece of four rows per worker: each takes its own range, then others' halves.
        ForRows(4 * workers, std::max<int64_t>(1, pixelsPerBand * m_stages * m_bands / (4 * workers)), [&](int first, int end) {
            for (int piece = first / 4; piece < (end + 3) / 4 && piece < workers; ++piece) {
                std::atomic<uint64_t>& mine = ranges[size_t(piece)].bands;
                do {
                    for (uint64_t v = mine.load(std::memory_order_acquire); First(v) < End(v);) {
                        if (mine.compare_exchange_weak(v, Pack(First(v) + 1, End(v)), std::memory_order_acq_rel)) {
                            Make(m_stages - 1, First(v), work);
                            v = mine.load(std::memory_order_acquire);
                        }
                    }
                } while (TakeHalf(ranges, mine));
            }
        });
    }

private:
    static constexpr int kNotBegun = 0, kBeingMade = 1, kMade = 2;

    static uint64_t Pack(int first, int end) { return uint64_t(uint32_t(first)) << 32 | uint32_t(end); }
    static int First(uint64_t v) { return int(v >> 32); }
    static int End(uint64_t v) { return int(uint32_t(v)); }

    // Moves the later half of the largest range left into `mine` (empty); false when none is left.
    template <typename Ranges>
    static bool TakeHalf(Ranges& ranges, std::atomic<uint64_t>& mine) {
        for (;;) {
            std::atomic<uint64_t>* largest = nullptr;
            uint64_t seen = 0;
            for (auto& r : ranges) {
                const uint64_t v = r.bands.load(std::memory_order_acquire);
                if (End(v) - First(v) > (largest ? End(seen) - First(seen) : 0)) largest = &r.bands, seen = v;
            }
            if (!largest) return false;
            const int half = First(seen) + (End(seen) - First(seen)) / 2;
            if (largest->compare_exchange_strong(seen, Pack(First(seen), half), std::memory_order_acq_rel)) {
                mine.store(Pack(half, End(seen)), std::memory_order_release);
                return true;
            }
        }
    }

    size_t Index(int stage, int band) const { return size_t(stage) * size_t(m_bands) + size_t(band); }

    // The first and the last band of an earlier stage that a band reads.
    int FirstNeeded(int band) const { return std::max(0, band * kBandRows - m_above) / kBandRows; }
    int LastNeeded(int band) const { return std::min(m_rows - 1, (band + 1) * kBandRows - 1 + m_below) / kBandRows; }

    // Makes a band of a stage, those of the stage before that it reads first (and theirs in turn),
    // unless another thread has begun it: then waits for it.
    template <typename Work>
    void Make(int stage, int band, const Work& work) {
        std::atomic<int>& state = m_state[Index(stage, band)];
        if (state.load(std::memory_order_acquire) == kMade) return;
        if (stage > 0)
            for (int k = FirstNeeded(band); k <= LastNeeded(band); ++k) Make(stage - 1, k, work);
        int expected = kNotBegun;
        if (!state.compare_exchange_strong(expected, kBeingMade, std::memory_order_acq_rel)) {
            for (int now = expected; now != kMade; now = state.load(std::memory_order_acquire)) state.wait(now, std::memory_order_acquire);
            return;
        }
        if (m_failed.load(std::memory_order_relaxed)) return;
        try {
            work(stage, band * kBandRows, std::min(m_rows, (band + 1) * kBandRows));
        } catch (...) {
            Fail();
            throw;
        }
        state.store(kMade, std::memory_order_release);
        state.notify_all();
    }

    // A band that failed releases those waiting for any band (they end without work).
    void Fail() {
        m_failed.store(true);
        for (size_t i = 0; i < size_t(m_stages) * size_t(m_bands); ++i) {
            m_state[i].store(kMade, std::memory_order_release);
            m_state[i].notify_all();
        }
    }

    int m_stages, m_rows, m_above, m_below, m_bands = 0;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::atomic<bool> m_failed{false};
};

// The run lengths a streak of n samples is cut into, the longest first: as many of the longest runs
// as fit, then of each shorter length as many as fit in what is left.
std::vector<RunDigit> Digits(int n, const std::vector<int>& lengths) {
    std::vector<RunDigit> digits;
    int covered = 0;
    for (size_t k = lengths.size(); k-- > 0;) {
        const int count = (n - covered) / lengths[k];
        if (count == 0) continue;
        digits.push_back({int(k), count, lengths[k], covered});
        covered += count * lengths[k];
    }
    return digits;
}

// The factors by which the pictures of runs grow, one per picture (0 past the last), for streaks
// of n samples: those that take the fewest samples a pixel, in the pictures' passes and from the
// runs, a pass counted as kZoomPassCost samples more. On a tie fewer pictures, then fewer samples
// from the runs (the furthest apart, so the dearest).
struct RunPlan {
    int radices[kZoomPasses];
};

RunPlan RunPlanFor(int n) {
    RunPlan best{};
    std::array<int, 3> bestKey{};  // cost, passes, samples from the runs
    bool found = false;
    auto consider = [&](const int* radices, int passes) {
        std::vector<int> lengths{1};
        int inPasses = 0, fromRuns = 0;
        for (int p = 0; p < passes; ++p) inPasses += radices[p], lengths.push_back(lengths.back() * radices[p]);
        if (lengths.back() > n) return;
        for (const RunDigit& g : Digits(n, lengths)) fromRuns += g.count;
        const std::array<int, 3> key{inPasses + fromRuns + kZoomPassCost * passes, passes, fromRuns};
        if (found && !(key < bestKey)) return;
        found = true, bestKey = key, best = RunPlan{};
        for (int p = 0; p < passes; ++p) best.radices[p] = radices[p];
    };
    // The larger factors first, which a tie keeps: more of the samples in the first pass, the
    // closest together.
    int r[kZoomPasses] = {};
    for (r[0] = kZoomRadix; r[0] >= 2; --r[0]) {
        consider(r, 1);
        for (r[1] = kZoomRadix; r[1] >= 2; --r[1]) consider(r, 2);
    }
    return best;
}

}  // namespace

// A streak of n samples spaced h apart is cut into runs, the longest first. The means over the
// runs of each length are one picture, made from the picture of the next shorter runs by a few
// samples per pixel (the length's factor over the shorter one: for 48 samples runs of 4 and 16,
// so 4 + 4 + 3 samples a pixel instead of 48; for 33, the preview's largest, runs of 8: 8 + 4 + 1).
// Pixels closer to the centre than the amount (their streak shrinks to the distance) and those
// whose streak leaves the picture (a centre outside it) keep the exact streak.
QImage ZoomBlur(const QImage& src, Point center, double amount) {
    if (src.isNull()) return QImage();
    if (!(amount >= 0.5)) return src.copy();
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    const int w = src.width(), h = src.height();
    // Rays and steps in single precision (Ray).
    const float cx = float(center.x), cy = float(center.y), length = float(amount);
    const int n = StreakSamples(length);
    const float step = length / float(n - 1);
    const float inv = 1.0f / float(n);
    // Shorter streaks: the runs' extra passes and calls cost about what the samples they save do.
    const bool eight = EightAtOnce(in);
    const int margin = InsideMargin(in, length);
    if (n < kZoomRunsFrom) {
        // Samples in fine fixed point (SumAlongFine) where their paths lie inside.
        static_assert(kZoomRunsFrom - 1 <= kFineSamples);
        // Bands of a few rows, each core's range of them and then halves of others': no core waits
        // long for the last.
        BandPipeline(1, h, 0, 0).Run(int64_t(w) * BandPipeline::kBandRows * n / 4, [&](int, int first, int end) {
            // A row's pixels at least the amount away from the centre take n samples each, taken
            // eight at a time; those nearer have shorter streaks of their own.
            Paths paths;
            std::vector<int> at;
            std::vector<Px> sums;
#ifdef __SSE2__
            std::vector<Steps8> steps(kPathChunk / 8);
#endif
            for (int y = first; y < end; ++y) {
                uint32_t* d = o.Row(y);
                for (int x0 = 0; x0 < w; x0 += kPathChunk) {
                    paths.Clear(), at.clear();
                    const int x1 = std::min(w, x0 + kPathChunk);
#ifdef __SSE2__
                    if (eight) {
                        ShortSteps8(x0, (x1 - x0) / 8, y, cx, cy, length, step, steps.data());
                        MarkInside(steps.data(), x0, (x1 - x0) / 8, y, in, margin);
                    }
#endif
                    int group = x0, done = 0;  // the current eight's first pixel and those of them made at once (a bit each)
                    for (int x = x0; x < x1; ++x) {
#ifdef __SSE2__
                        // Eight neighbours at once, from their rays to their sums, where they can be.
                        if (eight && (x - x0) % 8 == 0) {
                            group = x, done = x + 8 <= x1 ? ZoomStreaks8(in, steps[size_t(x - x0) / 8], n, inv, d + x, in.Row(y) + x) : 0;
                            if (done == 0xff) {
                                x += 7;
                                continue;
                            }
                        }
                        if (x - group < 8 && (done >> (x - group) & 1)) continue;
#endif
                        const Ray r = RayOf(x, y, cx, cy);
                        if (r.dist < length) {
                            d[x] = ZoomStreak(in, r, length);
                            continue;
                        }
                        const float k = step / r.dist;
                        paths.Add(r.px, r.py, r.dx * k, r.dy * k);
                        at.push_back(x);
                    }
                    MeansInto(in, paths, at, n, Grid::Fine, inv, sums, d);
                }
            }
        });
        return out;
    }
    // runs[k]: the means over runs of lengths[k] samples (runs[0] the picture itself), each made of
    // radix runs of the one before; made band by band just ahead of the blur's rows that read them.
    const RunPlan plan = RunPlanFor(n);
    std::vector<QImage> runs{src};
    std::vector<int> lengths{1}, radices;
    for (int radix : plan.radices) {
        if (radix == 0) break;
        runs.push_back(NewLike(src));
        radices.push_back(radix);
        lengths.push_back(lengths.back() * radix);
    }
    std::vector<View> views;
    for (const QImage& r : runs) views.emplace_back(r);
    std::vector<Rows> made;  // the pictures of runs (not the picture itself, which must not detach)
    for (size_t k = 1; k < runs.size(); ++k) made.emplace_back(runs[k]);
    const std::vector<RunDigit> digits = Digits(n, lengths);
    int entries = 0;  // a long streak's samples from the runs (at most its n samples)
    for (const RunDigit& g : digits) entries += g.count;
    // A sample reads its picture's rows within the streak's length (and one more) of the pixel's,
    // towards the centre: with the centre above or below the centres of every row, only those on its
    // side and the row below the pixel's.
    const int reach = int(std::ceil(double(length))) + 3;
    const int above = cy < float(h) - 0.5f ? reach : 2, below = cy > 0.5f ? reach : 2;
    const int stages = int(radices.size()) + 1;
    BandPipeline pipeline(stages, h, above, below);
    pipeline.Run(int64_t(w) * BandPipeline::kBandRows * kZoomRadix, [&](int stage, int first, int end) {
        if (stage + 1 < stages) {
            LongerRunsRows(views[size_t(stage)], made[size_t(stage)], w, cx, cy, step * float(lengths[size_t(stage)]), radices[size_t(stage)],
                           eight, margin, first, end);
            return;
        }
#ifdef __SSE2__
        std::vector<Steps8> steps(kPathChunk / 8);
        std::vector<FixedEntry> layouts(size_t(kLaidGroups) * size_t(entries));
        int laid[kLaidGroups] = {};  // per group the pixels laid out (a bit each)
#endif
        for (int y = first; y < end; ++y) {
            uint32_t* d = o.Row(y);
#ifdef __SSE2__
            const uint32_t* own = views[size_t(digits[0].picture)].Row(y);  // the pixels where the first runs start
#endif
            for (int x0 = 0; x0 < w; x0 += kPathChunk) {
                const int x1 = std::min(w, x0 + kPathChunk);
#ifdef __SSE2__
                if (eight) {
                    MarkInside(steps.data(), x0, (x1 - x0) / 8, y, in, margin);
                    ZoomSteps8(x0, (x1 - x0) / 8, y, cx, cy, length, step, w, h, steps.data());
                }
#endif
                for (int b0 = x0; b0 < x1; b0 += 8 * kLaidGroups) {
                    const int b1 = std::min(x1, b0 + 8 * kLaidGroups);
#ifdef __SSE2__
                    // Eight neighbours at once, from their rays to their sums, where they can be:
                    // the layouts of a few groups first, then their sums.
                    for (int j = 0; j < kLaidGroups; ++j) {
                        const int gx = b0 + 8 * j;
                        laid[j] = eight && gx + 8 <= b1
                                      ? LayZoomRuns8(views, digits, steps[size_t(gx - x0) / 8], layouts.data() + size_t(j) * size_t(entries))
                                      : 0;
                    }
#endif
                    for (int x = b0; x < b1; ++x) {
#ifdef __SSE2__
                        const int j = (x - b0) / 8, lanes = laid[j];
                        if ((x - b0) % 8 == 0 && lanes != 0) {
                            MeanOfLayout8(layouts.data() + size_t(j) * size_t(entries), entries - 1, inv, lanes, d + x, own + x,
                                          digits[0].run);
                            if (lanes == 0xff) {
                                x += 7;
                                continue;
                            }
                        }
                        if (lanes >> ((x - b0) % 8) & 1) continue;
#endif
                        const Ray r = RayOf(x, y, cx, cy);
                        const float ka = length / r.dist;
                        const float ex = r.px + r.dx * ka, ey = r.py + r.dy * ka;
                        if (r.dist < length || ex < 0.5f || ey < 0.5f || ex > float(w) - 0.5f || ey > float(h) - 0.5f) {
                            d[x] = ZoomStreak(in, r, length);
                            continue;
                        }
                        const float k = step / r.dist;
                        d[x] = ZoomRunsOne(views, digits, r.px, r.py, r.dx * k, r.dy * k, n, inv);
                    }
                }
            }
        }
    });
    return out;
}

}  // namespace ZuCoreImage::Kernels
