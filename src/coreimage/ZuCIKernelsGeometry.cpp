// Kernels that move pixels: cells (pixellate, crystallize, pointillize), mirrors (kaleidoscope,
// triangle tile) and resampling. Cell layouts are seeded from the cell's coordinates and the
// parameters only, so the same input gives the same bytes on any number of threads.
#include <cmath>
#include <cstring>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "coreimage/ZuCIKernelSupport.h"
#include "coreimage/ZuCIKernels.h"

namespace ZuCoreImage::Kernels {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t Hash(int64_t i, int64_t j, uint32_t seed) {
    uint64_t h = uint64_t(i) * 0x9E3779B97F4A7C15ull ^ (uint64_t(j) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full ^ seed;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return uint32_t(h);
}


// The jittered cell points of a grid of spacing g anchored at the centre, and the nine of them
// that can lie nearest to a position. The points of the cells over the picture (and a ring around it) are worked out once
// per render; further cells, which only far-away centres reach, are worked out as they are met.

class Sites {
public:
    // Tiny cells on a large picture are worked out as met rather than kept (beyond a million
    // points, 16 MiB, the table costs more than it saves).
    static constexpr int64_t kMaxStoredSites = int64_t(1) << 20;

    Sites(int width, int height, Point anchor, double g, uint32_t seed) : m_anchor(anchor), m_g(g), m_seed(seed) {
        // Cells reached from the picture's pixels: their own and one more each way.
        const double far = 1e15;
        const double i0 = std::floor((0.0 - anchor.x) / g) - 1, i1 = std::floor((width - anchor.x) / g) + 1;
        const double j0 = std::floor((0.0 - anchor.y) / g) - 1, j1 = std::floor((height - anchor.y) / g) + 1;
        if (std::fabs(i0) < far && std::fabs(i1) < far && std::fabs(j0) < far && std::fabs(j1) < far &&
            (i1 - i0 + 1) * (j1 - j0 + 1) <= double(kMaxStoredSites)) {
            m_i0 = int64_t(i0), m_j0 = int64_t(j0);
            m_ni = int64_t(i1 - i0) + 1, m_nj = int64_t(j1 - j0) + 1;
            m_points.resize(size_t(m_ni * m_nj));
            for (int64_t j = 0; j < m_nj; ++j)
                for (int64_t i = 0; i < m_ni; ++i) m_points[size_t(j * m_ni + i)] = Point_(m_i0 + i, m_j0 + j);
        }
    }

    // The cell of a position along each axis.
    int64_t CellX(double x) const { return Floor((x - m_anchor.x) / m_g); }
    int64_t CellY(double y) const { return Floor((y - m_anchor.y) / m_g); }
    // The nine points that can lie nearest to a position in cell (ci, cj): its own and its
    // neighbours', rows first.
    void Candidates(int64_t ci, int64_t cj, Point* out) const {
        const bool stored = ci - 1 >= m_i0 && ci + 1 < m_i0 + m_ni && cj - 1 >= m_j0 && cj + 1 < m_j0 + m_nj;
        for (int64_t j = cj - 1; j <= cj + 1; ++j)
            for (int64_t i = ci - 1; i <= ci + 1; ++i)
                *out++ = stored ? m_points[size_t((j - m_j0) * m_ni + (i - m_i0))] : Point_(i, j);
    }

    // The points' colours come from a picture held straight (kept by the caller): each point's
    // nearest pixel premultiplied and then un-premultiplied as a result is placed, its alpha byte
    // kept (PlacedNearest); those of the stored points are worked out once here, on the pool.
    void ColoursFrom(const StraightRows& straight) {
        m_straight = &straight;
        StoreColours();
    }
    // Or from a picture (kept by the caller): each point's nearest pixel (View::Nearest), those of
    // the stored points worked out once here (a row of cells would look each up again per row).
    void ColoursFrom(const View& picture) {
        m_picture = &picture;
        StoreColours();
    }
    bool HasColours() const { return m_straight != nullptr || m_picture != nullptr; }
    // Candidates with those colours.
    void Candidates(int64_t ci, int64_t cj, Point* out, uint32_t* colours) const {
        const bool stored = ci - 1 >= m_i0 && ci + 1 < m_i0 + m_ni && cj - 1 >= m_j0 && cj + 1 < m_j0 + m_nj;
        for (int64_t j = cj - 1; j <= cj + 1; ++j)
            for (int64_t i = ci - 1; i <= ci + 1; ++i) {
                if (stored) {
                    const size_t k = size_t((j - m_j0) * m_ni + (i - m_i0));
                    *out++ = m_points[k];
                    *colours++ = m_colours[k];
                } else {
                    *out = Point_(i, j);
                    *colours++ = ColourOf(*out++);
                }
            }
    }

private:
    void StoreColours() {
        m_colours.resize(m_points.size());
        if (m_points.empty()) return;
        ForRows(int(m_nj), m_ni, [&](int first, int end) {
            for (size_t k = size_t(first * m_ni); k < size_t(end * m_ni); ++k) m_colours[k] = ColourOf(m_points[k]);
        });
    }
    uint32_t ColourOf(Point p) const { return m_straight ? PlacedNearest(p) : m_picture->Nearest(p.x, p.y); }
    // The pixel of the straight picture nearest to a point (View::Nearest's), as placed.
    uint32_t PlacedNearest(Point p) const {
        const StraightRows& s = *m_straight;
        const int x = std::clamp(int(Floor(std::clamp(p.x, -1e9, 1e9))), 0, s.w - 1);
        const int y = std::clamp(int(Floor(std::clamp(p.y, -1e9, 1e9))), 0, s.colours.h - 1);
        uint32_t premultiplied, placed;
        s.Row(y, x, 1, &premultiplied);
        UnpremultiplyRow(&premultiplied, &placed, nullptr, 1);
        return placed;
    }
    Point Point_(int64_t i, int64_t j) const {
        const uint32_t h = Hash(i, j, m_seed);
        const double jx = 0.1 + 0.8 * double(h & 0xffff) / 65535.0;
        const double jy = 0.1 + 0.8 * double(h >> 16) / 65535.0;
        return {m_anchor.x + (double(i) + jx) * m_g, m_anchor.y + (double(j) + jy) * m_g};
    }
    Point m_anchor;
    double m_g;
    uint32_t m_seed;
    int64_t m_i0 = 0, m_j0 = 0, m_ni = 0, m_nj = 0;
    std::vector<Point> m_points;
    const StraightRows* m_straight = nullptr;
    const View* m_picture = nullptr;
    std::vector<uint32_t> m_colours;  // the stored points', with m_straight or m_picture
};

// The bilinear sample at a position, packed: the channels side by side in one vector where SSE2 is
// there (the same bytes as Pack of View::Bilinear).
inline uint32_t Sample(const View& in, double x, double y) {
#ifdef __SSE2__
    return PackLanes(in.BilinearLanes(x, y));
#else
    const Px p = in.Bilinear(x, y);
    return Pack(p.r, p.g, p.b, p.a);
#endif
}

// No eight-at-once form of a sampling.
struct NoEight {};

// A new picture whose pixels are sampleAt(their centre); with AVX2, eightAt(in, x, y, d) makes
// pixels x .. x + 7 of row y into d[0 .. 7] (unless NoEight), the rest of a row one at a time.
template <class F, class Eight = NoEight>
QImage MapPositions(const QImage& src, int64_t cost, F sampleAt, Eight eightAt = {}) {
    if (src.isNull()) return QImage();
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    const bool eight = !std::is_same_v<Eight, NoEight> && EightAtOnce(in);
    ForRows(src.height(), int64_t(src.width()) * cost, [&](int first, int end) {
        const int w = in.w;
        for (int y = first; y < end; ++y) {
            uint32_t* d = o.Row(y);
            int x = 0;
#ifdef __SSE2__
            if constexpr (!std::is_same_v<Eight, NoEight>)
                if (eight)
                    for (; x + 8 <= w; x += 8) eightAt(in, x, y, d + x);
#endif
            for (; x < w; ++x) d[x] = sampleAt(x + 0.5, y + 0.5);
        }
    });
    return out;
}

// The nine points a row's pixels in one cell compare (Sites::Candidates), with what a pixel's
// colour needs of each: the picture's pixel under it and its squared distance across the rows,
// (p.y - y)^2 for the row's pixel centres y.
struct Cell {
    int64_t i = 0;
    bool made = false;
    double x[9], across[9];
    uint32_t colour[9];
};

// The cells of one row of pixels, the last two met kept (a row meets them in order).
class RowCells {
public:
    RowCells(const Sites& sites, const View& in, int y) : m_sites(sites), m_in(in), m_py(y + 0.5), m_j(sites.CellY(m_py)) {}
    const Cell& Of(int64_t i) {
        if (m_cells[0].made && m_cells[0].i == i) return m_cells[0];
        if (m_cells[1].made && m_cells[1].i == i) return m_cells[1];
        return Make(i);
    }

private:
    __attribute__((noinline)) const Cell& Make(int64_t i) {
        Cell& c = m_cells[m_next];
        m_next ^= 1;
        Point points[9];
        const bool coloured = m_sites.HasColours();
        if (coloured) m_sites.Candidates(i, m_j, points, c.colour);
        else m_sites.Candidates(i, m_j, points);
        for (int k = 0; k < 9; ++k) {
            c.x[k] = points[k].x;
            c.across[k] = (points[k].y - m_py) * (points[k].y - m_py);
            if (!coloured) c.colour[k] = m_in.Nearest(points[k].x, points[k].y);
        }
        c.i = i, c.made = true;
        return c;
    }

    const Sites& m_sites;
    const View& m_in;
    double m_py;
    int64_t m_j;
    Cell m_cells[2];
    int m_next = 0;
};

// The nearest of a cell's nine points to a position of its row (the first of equals): its index,
// its squared distance into d2.
inline int NearestOf(const Cell& c, double x, double& d2) {
    int best = 0;
    d2 = 1e300;
    for (int k = 0; k < 9; ++k) {
        const double d = (c.x[k] - x) * (c.x[k] - x) + c.across[k];
        if (d < d2) d2 = d, best = k;
    }
    return best;
}

#ifdef __SSE2__
// NearestOf for four neighbouring pixels of a row (centres x[0 .. 3]), each in cell a or, from
// lane `from` on, in cell b (with Two; without, all four in a): lane by lane the same comparisons,
// so the same answers.
template <bool Two>
__attribute__((target("avx2"))) inline void NearestOf4(const Cell& a, const Cell& b, int from, double x0, int* index, double* d2) {
    const __m256d px = _mm256_setr_pd(x0, x0 + 1, x0 + 2, x0 + 3);
    const __m256d inB = _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_setr_epi64x(0, 1, 2, 3), _mm256_set1_epi64x(from - 1)));
    __m256d best = _mm256_set1_pd(1e300), at = _mm256_setzero_pd();
    for (int k = 0; k < 9; ++k) {
        const __m256d cx = Two ? _mm256_blendv_pd(_mm256_set1_pd(a.x[k]), _mm256_set1_pd(b.x[k]), inB) : _mm256_set1_pd(a.x[k]);
        const __m256d across = Two ? _mm256_blendv_pd(_mm256_set1_pd(a.across[k]), _mm256_set1_pd(b.across[k]), inB) : _mm256_set1_pd(a.across[k]);
        const __m256d e = _mm256_sub_pd(cx, px);
        const __m256d d = _mm256_add_pd(_mm256_mul_pd(e, e), across);
        const __m256d nearer = _mm256_cmp_pd(d, best, _CMP_LT_OQ);
        best = _mm256_blendv_pd(best, d, nearer);
        at = _mm256_blendv_pd(at, _mm256_set1_pd(double(k)), nearer);
    }
    _mm256_storeu_pd(d2, best);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index), _mm256_cvttpd_epi32(at));
}
#endif

// A new picture whose pixels are colourOf(the picture's pixel under the site nearest to each
// pixel's centre, the squared distance to it): the sites a row compares are looked up once per
// cell it crosses, not once per pixel, and with AVX2 four pixels compare them at once.
// No four-at-once colouring: colourOf lane by lane.
struct NoColour4 {};

// The same into the rows o of in's size; with placed (o's rows), the sites' colours are placed
// ones with their alpha bytes (Sites::ColoursFrom) and each row is made a picture's colours and
// levels as soon as it is written.
template <class F, class F4 = NoColour4>
void MapCellsInto(const View& in, const Sites& sites, const Rows& o, const PlacedRows* placed, F colourOf, F4 colourOf4 = {}) {
    const bool four = EightAtOnce(in);
    // The cell of each column (the same in every row).
    std::vector<int64_t> cellOf(size_t(std::max(in.w, 0)));
    for (int x = 0; x < in.w; ++x) cellOf[size_t(x)] = sites.CellX(x + 0.5);
    ForRows(in.h, int64_t(in.w) * 9, [&](int first, int end) {
        const int w = in.w;
        for (int y = first; y < end; ++y) {
            uint32_t* d = o.Row(y);
            RowCells cells(sites, in, y);
            int x = 0;
#ifdef __SSE2__
            if (four) {
                int index[4];
                double d2[4];
                for (; x + 4 <= w; x += 4) {
                    // The cells of the four (in order along the row): one or two neighbouring ones.
                    const int64_t* i = cellOf.data() + x;
                    if (i[3] - i[0] > 1) {
                        for (int l = 0; l < 4; ++l) {
                            const Cell& c = cells.Of(i[l]);
                            double dl;
                            const int k = NearestOf(c, x + l + 0.5, dl);
                            d[x + l] = colourOf(c.colour[k], dl);
                        }
                        continue;
                    }
                    int from = 1;
                    while (from < 4 && i[from] == i[0]) ++from;
                    uint32_t colours[4];
                    if (from == 4) {
                        const Cell& a = cells.Of(i[0]);
                        NearestOf4<false>(a, a, from, x + 0.5, index, d2);
                        for (int l = 0; l < 4; ++l) colours[l] = a.colour[index[l]];
                    } else {
                        const Cell& b = cells.Of(i[3]);
                        const Cell& a = cells.Of(i[0]);
                        NearestOf4<true>(a, b, from, x + 0.5, index, d2);
                        for (int l = 0; l < 4; ++l) colours[l] = (l < from ? a : b).colour[index[l]];
                    }
                    if constexpr (std::is_same_v<F4, NoColour4>) {
                        for (int l = 0; l < 4; ++l) d[x + l] = colourOf(colours[l], d2[l]);
                    } else {
                        colourOf4(colours, d2, d + x);
                    }
                }
            }
#endif
            for (; x < w; ++x) {
                const double px = x + 0.5;
                const Cell& c = cells.Of(cellOf[size_t(x)]);
                double d2;
                const int k = NearestOf(c, px, d2);
                d[x] = colourOf(c.colour[k], d2);
            }
            if (!placed) continue;
            SplitAlphaRow(d, placed->levelBits + qsizetype(y) * placed->levelStride, w);
        }
    });
}

template <class F, class F4 = NoColour4>
QImage MapCells(const QImage& src, const Sites& sites, F colourOf, F4 colourOf4 = {}) {
    if (src.isNull()) return QImage();
    QImage out = NewLike(src);
    MapCellsInto(View(src), sites, Rows(out), nullptr, colourOf, colourOf4);
    return out;
}

// A half wedge of the kaleidoscope: its map, position (y up) -> sampled position, and its first
// edge, a unit vector.
struct HalfWedge {
    double xx, xy, yx, yy;
    double ex, ey;
};

// The kaleidoscope's half wedges (halves + 1 of them, the last one the first again), its centre
// and the turn's cosine and sine.
struct Fold {
    const HalfWedge* maps;
    int halves;
    Point center;
    double ca, sa;
    float toHalf;  // half wedges per radian
};

#ifdef __SSE2__
// One member of the half wedges h (four of them) for four lanes.
__attribute__((target("avx2"))) inline __m256d MemberOf4(const Fold& f, const double HalfWedge::*member, __m128i h) {
    constexpr int kStride = int(sizeof(HalfWedge) / sizeof(double));
    static_assert(sizeof(HalfWedge) % sizeof(double) == 0);
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), &(f.maps->*member), _mm_mullo_epi32(h, _mm_set1_epi32(kStride)), all, 8);
}

// The kaleidoscope's pixels x .. x + 7 of row y into d[0 .. 7]: lane by lane the operations of one
// pixel at a time (Kaleidoscope's sampleAt), so the same bytes.
__attribute__((target("avx2"))) void Kaleidoscope8(const View& in, const Fold& f, int x, int y, uint32_t* d) {
    const __m256d ca = _mm256_set1_pd(f.ca), sa = _mm256_set1_pd(f.sa);
    const __m256d dy = _mm256_sub_pd(_mm256_set1_pd(f.center.y), _mm256_set1_pd(y + 0.5));
    __m256d dx[2];
    __m128 u4[2], v4[2];
    for (int h = 0; h < 2; ++h) {
        const int x0 = x + 4 * h;
        const __m256d px = _mm256_add_pd(_mm256_setr_pd(x0, x0 + 1, x0 + 2, x0 + 3), _mm256_set1_pd(0.5));
        dx[h] = _mm256_sub_pd(px, _mm256_set1_pd(f.center.x));
        u4[h] = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(dx[h], ca), _mm256_mul_pd(dy, sa)));
        v4[h] = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_mul_pd(dy, ca), _mm256_mul_pd(dx[h], sa)));
    }
    // The rough angle past the turn.
    const __m256 u = _mm256_set_m128(u4[1], u4[0]), v = _mm256_set_m128(v4[1], v4[0]);
    const __m256 sign = _mm256_set1_ps(-0.0f), zero = _mm256_setzero_ps();
    const __m256 au = _mm256_andnot_ps(sign, u), av = _mm256_andnot_ps(sign, v);
    const __m256 lo = _mm256_min_ps(au, av), hi = _mm256_max_ps(au, av);
    const __m256 z = _mm256_and_ps(_mm256_cmp_ps(hi, zero, _CMP_GT_OQ), _mm256_div_ps(lo, hi)), z2 = _mm256_mul_ps(z, z);
    __m256 p = _mm256_sub_ps(_mm256_set1_ps(0.05265332f), _mm256_mul_ps(z2, _mm256_set1_ps(0.01172120f)));
    for (const float k : {-0.11643287f, 0.19354346f, -0.33262347f, 0.99997726f}) p = _mm256_add_ps(_mm256_set1_ps(k), _mm256_mul_ps(z2, p));
    __m256 t = _mm256_mul_ps(z, p);
    t = _mm256_blendv_ps(t, _mm256_sub_ps(_mm256_set1_ps(float(kPi / 2)), t), _mm256_cmp_ps(av, au, _CMP_GT_OQ));
    t = _mm256_blendv_ps(t, _mm256_sub_ps(_mm256_set1_ps(float(kPi)), t), _mm256_cmp_ps(u, zero, _CMP_LT_OQ));
    t = _mm256_blendv_ps(t, _mm256_sub_ps(_mm256_set1_ps(float(2 * kPi)), t), _mm256_cmp_ps(v, zero, _CMP_LT_OQ));
    const __m256i rough = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(t, _mm256_set1_ps(f.toHalf))), _mm256_setzero_si256()),
                                           _mm256_set1_epi32(f.halves - 1));
    __m256d sx[2], sy[2];
    // Eight neighbours mostly lie in one half wedge: where all eight roughly do and the edges
    // confirm it, its members are the same for every lane (no gathers).
    const int first = _mm256_cvtsi256_si32(rough);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(rough, _mm256_set1_epi32(first))) == -1) {
        const HalfWedge& m = f.maps[first];
        const HalfWedge& n = f.maps[first + 1];
        const __m256d ex = _mm256_set1_pd(m.ex), ey = _mm256_set1_pd(m.ey), nx = _mm256_set1_pd(n.ex), ny = _mm256_set1_pd(n.ey);
        int off = 0;
        for (int h = 0; h < 2; ++h) {
            const __m256d crossNear = _mm256_sub_pd(_mm256_mul_pd(ex, dy), _mm256_mul_pd(ey, dx[h]));
            const __m256d crossNext = _mm256_sub_pd(_mm256_mul_pd(nx, dy), _mm256_mul_pd(ny, dx[h]));
            off |= _mm256_movemask_pd(_mm256_cmp_pd(crossNear, _mm256_setzero_pd(), _CMP_LT_OQ)) |
                   _mm256_movemask_pd(_mm256_cmp_pd(crossNext, _mm256_setzero_pd(), _CMP_GE_OQ));
        }
        if (off == 0) {
            const __m256d xx = _mm256_set1_pd(m.xx), xy = _mm256_set1_pd(m.xy), yx = _mm256_set1_pd(m.yx), yy = _mm256_set1_pd(m.yy);
            for (int h = 0; h < 2; ++h) {
                const __m256d qx = _mm256_add_pd(_mm256_mul_pd(xx, dx[h]), _mm256_mul_pd(xy, dy));
                const __m256d qy = _mm256_add_pd(_mm256_mul_pd(yx, dx[h]), _mm256_mul_pd(yy, dy));
                sx[h] = _mm256_add_pd(_mm256_set1_pd(f.center.x), qx);
                sy[h] = _mm256_sub_pd(_mm256_set1_pd(f.center.y), qy);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), BilinearPacked8(in, sx, sy));
            return;
        }
    }
    alignas(32) int hs[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(hs), rough);
    for (int h = 0; h < 2; ++h) {
        // Exact against the edges.
        const __m128i near = _mm_load_si128(reinterpret_cast<const __m128i*>(hs + 4 * h)), next = _mm_add_epi32(near, _mm_set1_epi32(1));
        const __m256d crossNear = _mm256_sub_pd(_mm256_mul_pd(MemberOf4(f, &HalfWedge::ex, near), dy), _mm256_mul_pd(MemberOf4(f, &HalfWedge::ey, near), dx[h]));
        const __m256d crossNext = _mm256_sub_pd(_mm256_mul_pd(MemberOf4(f, &HalfWedge::ex, next), dy), _mm256_mul_pd(MemberOf4(f, &HalfWedge::ey, next), dx[h]));
        const int before = _mm256_movemask_pd(_mm256_cmp_pd(crossNear, _mm256_setzero_pd(), _CMP_LT_OQ));
        const int after = _mm256_movemask_pd(_mm256_cmp_pd(crossNext, _mm256_setzero_pd(), _CMP_GE_OQ));
        for (int l = 0; l < 4; ++l) {
            int& k = hs[4 * h + l];
            if (before & (1 << l)) k = k == 0 ? f.halves - 1 : k - 1;
            else if (after & (1 << l)) k = k + 1 == f.halves ? 0 : k + 1;
        }
        const __m128i at = _mm_load_si128(reinterpret_cast<const __m128i*>(hs + 4 * h));
        const __m256d qx = _mm256_add_pd(_mm256_mul_pd(MemberOf4(f, &HalfWedge::xx, at), dx[h]), _mm256_mul_pd(MemberOf4(f, &HalfWedge::xy, at), dy));
        const __m256d qy = _mm256_add_pd(_mm256_mul_pd(MemberOf4(f, &HalfWedge::yx, at), dx[h]), _mm256_mul_pd(MemberOf4(f, &HalfWedge::yy, at), dy));
        sx[h] = _mm256_add_pd(_mm256_set1_pd(f.center.x), qx);
        sy[h] = _mm256_sub_pd(_mm256_set1_pd(f.center.y), qy);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), BilinearPacked8(in, sx, sy));
}
#endif

std::vector<std::pair<int, std::vector<float>>> Weights(int from, int to) {
    // Triangle weights as wide as one output pixel in the input (at least one input pixel).
    const double f = double(from) / to;
    const double support = std::max(1.0, f);
    auto w = std::vector<std::pair<int, std::vector<float>>>(size_t(to));
    for (int o = 0; o < to; ++o) {
        const double centre = (o + 0.5) * f;
        const int first = std::max(0, int(std::floor(centre - support)));
        const int last = std::min(from - 1, int(std::ceil(centre + support)));
        std::vector<float> ws;
        double total = 0;
        for (int i = first; i <= last; ++i) {
            const double v = std::max(0.0, 1.0 - std::fabs(i + 0.5 - centre) / support);
            ws.push_back(float(v));
            total += v;
        }
        if (total <= 0) {
            ws.assign(ws.size(), 0.0f);
            ws[std::min(ws.size() - 1, size_t(std::clamp(int(centre) - first, 0, last - first)))] = 1.0f;
            total = 1;
        }
        for (float& v : ws) v = float(v / total);
        w[size_t(o)] = {first, std::move(ws)};
    }
    return w;
}

}  // namespace

uint32_t SeedOf(double v) {
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits * 2654435761u;
}

namespace {

// Each block takes the colour at its own centre; the block grid passes through the centre. A
// block's centre depends on the column alone across and on the row alone down: the picture's
// column (or row, edges extended) under the centre of each block a pixel of a side of n lies in.
std::vector<int> BlockSources(int n, double centre, double s) {
    std::vector<int> at(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const double b = centre + (double(Floor((i + 0.5 - centre) / s)) + 0.5) * s;
        at[size_t(i)] = std::clamp(int(Floor(std::clamp(b, -1e9, 1e9))), 0, n - 1);
    }
    return at;
}

}  // namespace

QImage Pixellate(const QImage& src, Point center, double scale) {
    if (src.isNull()) return QImage();
    const double s = std::max(1.0, scale);
    const std::vector<int> xs = BlockSources(src.width(), center.x, s), ys = BlockSources(src.height(), center.y, s);
    QImage out = NewLike(src);
    const View in(src);
    const Rows o(out);
    ForRows(src.height(), src.width(), [&](int first, int end) {
        const int w = in.w;
        for (int y = first; y < end; ++y) {
            uint32_t* d = o.Row(y);
            // A row of the same blocks as the one above is a copy of it.
            if (y > first && ys[size_t(y)] == ys[size_t(y - 1)]) {
                std::memcpy(d, o.Row(y - 1), size_t(w) * 4);
                continue;
            }
            const uint32_t* row = in.Row(ys[size_t(y)]);
            for (int x = 0; x < w; ++x) d[x] = row[xs[size_t(x)]];
        }
    });
    return out;
}

StraightPixels PixellatePlaced(const StraightPixels& src, Point center, double scale) {
    if (!StraightRows::Fit(src)) return {};
    const int w = src.colours.width(), h = src.colours.height();
    const double s = std::max(1.0, scale);
    const std::vector<int> xs = BlockSources(w, center.x, s), ys = BlockSources(h, center.y, s);
    PlacedRows out;
    if (!out.Make(w, h)) return {};
    const View colours(src.colours);
    const uchar* levels = src.mask.constBits();
    const qsizetype levelStride = src.mask.bytesPerLine();
    ForRows(h, w, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* row = colours.Row(ys[size_t(y)]);
            const uchar* rowLevels = levels + qsizetype(ys[size_t(y)]) * levelStride;
            uint32_t* d = out.Row(y);
            uchar* m = out.levelBits + qsizetype(y) * out.levelStride;
            if (y > first && ys[size_t(y)] == ys[size_t(y - 1)]) {
                std::memcpy(d, out.Row(y - 1), size_t(w) * 4);
                std::memcpy(m, m - out.levelStride, size_t(w));
                continue;
            }
            // A block's pixel premultiplied and placed once, copied across the block.
            int last = -1;
            uint32_t colour = 0;
            uchar level = 0;
            for (int x = 0; x < w; ++x) {
                const int i = xs[size_t(x)];
                if (i != last) {
                    uint32_t p;
                    PremultiplyRow(row + i, rowLevels + i, &p, 1);
                    UnpremultiplyRow(&p, &colour, &level, 1);
                    last = i;
                }
                d[x] = colour;
                m[x] = level;
            }
        }
    });
    return out.Take();
}

QImage Crystallize(const QImage& src, Point center, double radius, uint32_t seed) {
    if (src.isNull()) return QImage();
    const double g = std::max(1.0, radius);
    Sites sites(src.width(), src.height(), center, g, seed);
    const View in(src);
    sites.ColoursFrom(in);
    return MapCells(src, sites, [](uint32_t colour, double) { return colour; });
}

StraightPixels CrystallizePlaced(const StraightPixels& src, Point center, double radius, uint32_t seed) {
    if (!StraightRows::Fit(src)) return {};
    const int w = src.colours.width(), h = src.colours.height();
    Sites sites(w, h, center, std::max(1.0, radius), seed);
    const StraightRows in(src);
    sites.ColoursFrom(in);
    PlacedRows out;
    if (!out.Make(w, h)) return {};
    MapCellsInto(View(src.colours), sites, Rows(out.colours), &out, [](uint32_t colour, double) { return colour; });
    return out.Take();
}

#ifdef __SSE2__
// Pointillize's colouring of four pixels (colours of their dots, squared distances to the dots'
// centres) with AVX2, lane by lane the operations of one at a time.
struct Dots4 {
    double r;
    __attribute__((target("avx2"))) void operator()(const uint32_t* colours, const double* d2, uint32_t* out) const {
        const __m256d coverage = _mm256_max_pd(
            _mm256_min_pd(_mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(r), _mm256_sqrt_pd(_mm256_loadu_pd(d2))), _mm256_set1_pd(0.5)), _mm256_set1_pd(1.0)),
            _mm256_setzero_pd());
        const __m128i paperOnly = _mm256_cvtpd_epi32(_mm256_cmp_pd(coverage, _mm256_setzero_pd(), _CMP_LE_OQ));
        const __m128 k = _mm256_cvtpd_ps(coverage);
        const __m128 paper = _mm_mul_ps(_mm_set1_ps(255.0f), _mm_sub_ps(_mm_set1_ps(1.0f), k));
        const __m128i dots = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours));
        __m128i bytes[4];
        __m128 a = _mm_setzero_ps();
        for (int c = 3; c >= 0; --c) {
            const __m128 channel = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(dots, 8 * c), _mm_set1_epi32(0xff)));
            __m128 v = _mm_add_ps(_mm_mul_ps(channel, k), paper);
            // Pack: the alpha rounded first, the colours kept at or below it.
            if (c < 3) v = _mm_min_ps(v, a);
            bytes[c] = _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
            if (c == 3) a = _mm_cvtepi32_ps(bytes[3]);
        }
        const __m128i packed = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(bytes[3], 24), _mm_slli_epi32(bytes[2], 16)),
                                            _mm_or_si128(_mm_slli_epi32(bytes[1], 8), bytes[0]));
        // cvtpd_epi32 of an all-ones mask is the integer indefinite value, not -1: any bit set means paper.
        const __m128i paperMask = _mm_cmpeq_epi32(_mm_cmpeq_epi32(paperOnly, _mm_setzero_si128()), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(packed, paperMask));
    }
};
#endif

QImage Pointillize(const QImage& src, Point center, double radius, uint32_t seed) {
    const double r = std::max(1.0, radius);
    const double g = 1.6 * r;
    if (src.isNull()) return QImage();
    Sites sites(src.width(), src.height(), center, g, seed ^ 0x5bd1e995u);
    const View in(src);
    sites.ColoursFrom(in);
    const auto dot = [r](uint32_t colour, double d2) -> uint32_t {
        // Dots of the colour under their centre on white paper, their rims smoothed over a pixel.
        const double coverage = std::clamp(r - std::sqrt(d2) + 0.5, 0.0, 1.0);
        if (coverage <= 0) return 0xffffffffu;
        const Px dot = Unpack(colour);
        const float k = float(coverage), paper = 255.0f * (1.0f - k);
        return Pack(dot.r * k + paper, dot.g * k + paper, dot.b * k + paper, dot.a * k + paper);
    };
#ifdef __SSE2__
    return MapCells(src, sites, dot, Dots4{r});
#else
    return MapCells(src, sites, dot);
#endif
}

QImage Kaleidoscope(const QImage& src, Point center, int count, double angle) {
    if (src.isNull()) return QImage();
    const View in(src);
    // Polar angle counter-clockwise on the screen (rows grow downwards). The turn from angle on is
    // cut into 2 count half wedges: an even one k * 2 is the wedge's first half, turned back by k
    // wedges; an odd one is its second half, mirrored back onto the first. Each half wedge's map is
    // a fixed 2 x 2 matrix, so a pixel needs no angle, cosine or sine of its own: only which half
    // wedge it lies in, from a rough arc tangent made exact against the half wedges' edges.
    const int n = std::max(1, count);
    const int halves = 2 * n;
    const double wedge = 2.0 * kPi / n, half = wedge / 2.0;
    std::vector<HalfWedge> maps(size_t(halves) + 1);
    for (int h = 0; h <= halves; ++h) {
        HalfWedge& m = maps[size_t(h)];
        const double edge = angle + h * half;
        m.ex = std::cos(edge), m.ey = std::sin(edge);
        const int k = (h % halves) / 2;
        if (h % 2 == 0) {
            const double c = std::cos(-k * wedge), s = std::sin(-k * wedge);
            m.xx = c, m.xy = -s, m.yx = s, m.yy = c;
        } else {
            const double g = (k + 1) * wedge + 2.0 * angle;  // mirror across the line at g / 2
            const double c = std::cos(g), s = std::sin(g);
            m.xx = c, m.xy = s, m.yx = s, m.yy = -c;
        }
    }
    const Fold fold{maps.data(), halves, center, std::cos(angle), std::sin(angle), float(1.0 / half)};
    auto cross = [](const HalfWedge& m, double x, double y) { return m.ex * y - m.ey * x; };
    const auto sampleAt = [&](double x, double y) {
        const double dx = x - center.x, dy = center.y - y;
        // The angle past `angle`, roughly (a few millionths of a turn off), in [0, 2 pi).
        const float u = float(dx * fold.ca + dy * fold.sa), v = float(dy * fold.ca - dx * fold.sa);
        const float au = std::fabs(u), av = std::fabs(v);
        const float lo = std::min(au, av), hi = std::max(au, av);
        const float z = hi > 0 ? lo / hi : 0.0f, z2 = z * z;
        float t = z * (0.99997726f + z2 * (-0.33262347f + z2 * (0.19354346f + z2 * (-0.11643287f + z2 * (0.05265332f - z2 * 0.01172120f)))));
        if (av > au) t = float(kPi / 2) - t;
        if (u < 0) t = float(kPi) - t;
        if (v < 0) t = float(2 * kPi) - t;
        int h = std::clamp(int(t * fold.toHalf), 0, halves - 1);
        // Exact against the edges (each half wedge spans at most half a turn).
        if (cross(maps[size_t(h)], dx, dy) < 0) h = h == 0 ? halves - 1 : h - 1;
        else if (cross(maps[size_t(h + 1)], dx, dy) >= 0) h = h + 1 == halves ? 0 : h + 1;
        const HalfWedge& m = maps[size_t(h)];
        const double qx = m.xx * dx + m.xy * dy, qy = m.yx * dx + m.yy * dy;
        return Sample(in, center.x + qx, center.y - qy);
    };
#ifdef __SSE2__
    // Eight pixels at once, lane by lane the operations of one at a time.
    return MapPositions(src, 4, sampleAt, [&fold](const View& v, int x, int y, uint32_t* d) { Kaleidoscope8(v, fold, x, y, d); });
#else
    return MapPositions(src, 4, sampleAt);
#endif
}

#ifdef __SSE2__
// The triangle tile's pixels x .. x + 7 of row y into d[0 .. 7] with AVX2: lane by lane the
// operations of one pixel at a time (TriangleTile's sampleAt), so the same bytes.
__attribute__((target("avx2"))) void TriangleTile8(const View& in, Point center, double c, double s, double w, double h, int x, int y,
                                                   uint32_t* d) {
    const __m256d C = _mm256_set1_pd(c), S = _mm256_set1_pd(s), minusS = _mm256_set1_pd(-s), W = _mm256_set1_pd(w), H = _mm256_set1_pd(h);
    const __m256d two = _mm256_set1_pd(2.0), one = _mm256_set1_pd(1.0);
    const __m256d dy = _mm256_sub_pd(_mm256_set1_pd(center.y), _mm256_set1_pd(y + 0.5));
    __m256d sx[2], sy[2];
    for (int k = 0; k < 2; ++k) {
        const int x0 = x + 4 * k;
        const __m256d dx = _mm256_sub_pd(_mm256_add_pd(_mm256_setr_pd(x0, x0 + 1, x0 + 2, x0 + 3), _mm256_set1_pd(0.5)), _mm256_set1_pd(center.x));
        const __m256d u = _mm256_add_pd(_mm256_mul_pd(C, dx), _mm256_mul_pd(S, dy));
        const __m256d v = _mm256_add_pd(_mm256_mul_pd(minusS, dx), _mm256_mul_pd(C, dy));
        const __m256d b = _mm256_div_pd(v, H);
        const __m256d a = _mm256_sub_pd(_mm256_div_pd(u, W), _mm256_div_pd(b, two));
        __m256d fa = _mm256_sub_pd(a, _mm256_floor_pd(a)), fb = _mm256_sub_pd(b, _mm256_floor_pd(b));
        const __m256d turned = _mm256_cmp_pd(_mm256_add_pd(fa, fb), one, _CMP_GT_OQ);
        fa = _mm256_blendv_pd(fa, _mm256_sub_pd(one, fa), turned);
        fb = _mm256_blendv_pd(fb, _mm256_sub_pd(one, fb), turned);
        const __m256d lu = _mm256_add_pd(_mm256_mul_pd(fa, W), _mm256_div_pd(_mm256_mul_pd(fb, W), two)), lv = _mm256_mul_pd(fb, H);
        sx[k] = _mm256_add_pd(_mm256_set1_pd(center.x), _mm256_sub_pd(_mm256_mul_pd(C, lu), _mm256_mul_pd(S, lv)));
        sy[k] = _mm256_sub_pd(_mm256_set1_pd(center.y), _mm256_add_pd(_mm256_mul_pd(S, lu), _mm256_mul_pd(C, lv)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), BilinearPacked8(in, sx, sy));
}
#endif

QImage TriangleTile(const QImage& src, Point center, double angle, double width) {
    if (src.isNull()) return QImage();
    const View in(src);
    const double w = std::max(1.0, width);
    const double c = std::cos(angle), s = std::sin(angle);
    const double h = w * std::sqrt(3.0) / 2.0;
    const auto sampleAt = [&](double x, double y) {
        // Into the frame of the tiles (y up), then onto the triangle lattice's coordinates.
        const double dx = x - center.x, dy = center.y - y;
        const double u = c * dx + s * dy, v = -s * dx + c * dy;
        const double b = v / h;
        const double a = u / w - b / 2.0;
        double fa = a - double(Floor(a)), fb = b - double(Floor(b));
        if (fa + fb > 1.0) fa = 1.0 - fa, fb = 1.0 - fb;  // the other half of the rhombus, turned
        const double lu = fa * w + fb * w / 2.0, lv = fb * h;
        const double sx = c * lu - s * lv, sy = s * lu + c * lv;
        return Sample(in, center.x + sx, center.y - sy);
    };
#ifdef __SSE2__
    return MapPositions(src, 4, sampleAt, [&](const View& v, int x, int y, uint32_t* d) { TriangleTile8(v, center, c, s, w, h, x, y, d); });
#else
    return MapPositions(src, 4, sampleAt);
#endif
}

QImage Resample(const QImage& src, int width, int height) {
    if (src.isNull() || width < 1 || height < 1) return QImage();
    if (width == src.width() && height == src.height()) return src.copy();
    const auto wx = Weights(src.width(), width);
    const auto wy = Weights(src.height(), height);
    // Each band of output rows resamples the rows of the input it reaches into floats of the new
    // width, then reduces them to its rows: no picture-sized buffer between the two directions
    // (the rows two bands share are done twice).
    const View in(src);
    QImage out = NewPixels(width, height);
    const Rows o(out);
    ForRows(height, int64_t(width) * 4, [&](int first, int end) {
        const int top = wy[size_t(first)].first;
        const int bottom = wy[size_t(end - 1)].first + int(wy[size_t(end - 1)].second.size());
        std::vector<float> rows(size_t(bottom - top) * width * 4);
        for (int y = top; y < bottom; ++y) {
            const uint32_t* s = in.Row(y);
            float* t = rows.data() + size_t(y - top) * width * 4;
            for (int x = 0; x < width; ++x) {
                const auto& [i0, ws] = wx[size_t(x)];
                float acc[4] = {};
                for (size_t k = 0; k < ws.size(); ++k) {
                    const Px p = Unpack(s[i0 + int(k)]);
                    acc[0] += ws[k] * p.b, acc[1] += ws[k] * p.g, acc[2] += ws[k] * p.r, acc[3] += ws[k] * p.a;
                }
                for (int l = 0; l < 4; ++l) t[x * 4 + l] = acc[l];
            }
        }
        std::vector<float> acc(size_t(width) * 4);
        for (int y = first; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const auto& [j0, ws] = wy[size_t(y)];
            for (size_t k = 0; k < ws.size(); ++k) {
                const float* t = rows.data() + size_t(j0 + int(k) - top) * width * 4;
                const float wk = ws[k];
                for (int l = 0; l < width * 4; ++l) acc[size_t(l)] += wk * t[l];
            }
            uint32_t* d = o.Row(y);
            for (int x = 0; x < width; ++x) d[x] = Pack(acc[size_t(x) * 4 + 2], acc[size_t(x) * 4 + 1], acc[size_t(x) * 4], acc[size_t(x) * 4 + 3]);
        }
    });
    return out;
}

}  // namespace ZuCoreImage::Kernels
