/*
 * Turns a wipe code and a frame size into a function that gives each point of the frame a number,
 * low where the wipe begins and higher where it arrives later. ForCode picks the formula; the
 * helpers above it supply angles around a pivot, outlines around the centre, and 8 x 8 grids of
 * step numbers. The scale depends on the code: fractions of the frame, radians, multiples of a
 * shape's radius or whole steps, so numbers compare only within one pattern. The returned
 * functions capture their data by value or shared pointer and stay usable after ForCode returns.
 */
#include "platform/SmpteWipePatterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace SmpteWipePatterns {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Screen y grows downwards, so atan2 gives -pi/2 for a point straight above the pivot, and growing
// angles turn clockwise.
constexpr double kUp = -kPi / 2, kRight = 0, kDown = kPi / 2, kLeft = kPi;

// floor rounds towards minus infinity, so negative input lands in 0..1 too: -0.25 gives 0.75.
double Frac(double v) { return v - std::floor(v); }
// Peaks at whole numbers and touches zero halfway: 0 gives 1, 0.25 gives 0.5, 0.5 gives 0.
double Tri(double v) { return std::fabs(Frac(v) - 0.5) * 2; }  // 0..1 zig-zag
double Wrap(double a) {  // to -pi..pi
    // fmod keeps the sign of its first argument, hence the correction below. For 3*pi/2 the steps
    // are 5*pi/2, then pi/2, then -pi/2.
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

struct Geo {
    double w, h;
    // Clockwise angle (screen y down) of the point around a pivot, from a start direction, 0..2pi.
    double Cw(double x, double y, double px, double py, double start) const {
        // The difference can be negative, and fmod leaves it so; adding a full turn brings it into
        // range. From kUp, a point straight left has atan2 pi, so its result is 3*pi/2, three
        // quarters of a turn.
        double a = std::atan2(y - py, x - px) - start;
        a = std::fmod(a, 2 * kPi);
        return a < 0 ? a + 2 * kPi : a;
    }
    double Ccw(double x, double y, double px, double py, double start) const {
        const double a = Cw(x, y, px, py, start);
        // The start ray must stay at 0; plain subtraction would make it 2*pi and put it last
        // instead of first.
        return a == 0 ? 0 : 2 * kPi - a;
    }
    // Angle off a direction, 0..pi.
    double Off(double x, double y, double px, double py, double dir) const {
        // Wrapping before fabs gives the shorter way round, so points mirrored across the
        // direction get the same value and the sweep opens like a fan.
        return std::fabs(Wrap(std::atan2(y - py, x - px) - dir));
    }
};

// Four orientations of a pattern written for "down" in unit coordinates.
using Unit = std::function<double(double u, double v)>;
// The pattern function treats v as its direction of travel. For orientation 1 it receives 1 - u
// there, so travel begins at the right edge and runs left; the other argument always runs across
// the travel.
Pattern Oriented(const Geo& g, int orient, Unit f) {
    return {[g, orient, f](double x, double y) {
        const double u = x / g.w, v = y / g.h;
        switch (orient) {
        case 0: return f(u, v);          // down
        case 1: return f(v, 1 - u);      // left
        case 2: return f(u, 1 - v);      // up
        default: return f(v, u);         // right
        }
    }};
}
Pattern UnitPattern(const Geo& g, Unit f) {
    return {[g, f](double x, double y) { return f(x / g.w, y / g.h); }};
}

// ---- Iris shapes: a polygon (or several, united) around the origin, in units of half the
// frame's height; the moment of a point is its distance over the shape's radius along its ray.
using Poly = std::vector<std::array<double, 2>>;

// Solves t * d = p + s * e for each edge, where d is the ray and e the edge vector. The farthest
// crossing wins, so the origin should lie inside the polygon and each ray should leave it once;
// otherwise gaps along the ray count as filled.
double RayExit(const Poly& poly, double dx, double dy) {
    double best = 0;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& p = poly[i];
        const auto& q = poly[(i + 1) % n];
        const double ex = q[0] - p[0], ey = q[1] - p[1];
        const double den = dx * ey - dy * ex;
        // A ray parallel to an edge has no single crossing with it; the neighbouring edges supply
        // the exit.
        if (std::fabs(den) < 1e-12) continue;
        const double t = (p[0] * ey - p[1] * ex) / den;     // along the ray
        const double s = (p[0] * dy - p[1] * dx) / den;     // along the edge
        // The small tolerance on s keeps a ray through a corner from slipping between the two
        // edges that meet there.
        if (t > 0 && s >= -1e-9 && s <= 1 + 1e-9) best = std::max(best, t);
    }
    return best;
}

// Corners run clockwise on screen from startDeg, so -90 puts the first one straight up and 90
// straight down.
Poly Regular(int n, double startDeg, double radius = 1.0) {
    Poly p;
    for (int i = 0; i < n; ++i) {
        const double a = (startDeg + 360.0 * i / n) * kPi / 180;
        p.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return p;
}
Poly Star(int n, double inner) {
    Poly p;
    // Tips and notches alternate, 180/n degrees apart, with a tip straight up. Star(5, 0.4) has
    // ten corners 36 degrees apart, the odd ones at radius 0.4.
    for (int i = 0; i < 2 * n; ++i) {
        const double a = (-90.0 + 180.0 * i / n) * kPi / 180;
        const double r = (i % 2) ? inner : 1.0;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}
Poly Rotated(Poly p, int quarter) {  // quarter turns clockwise (screen)
    for (auto& v : p)
        for (int i = 0; i < quarter; ++i) v = {-v[1], v[0]};
    return p;
}
Poly Shifted(Poly p, double dx, double dy) {
    for (auto& v : p) { v[0] += dx; v[1] += dy; }
    return p;
}

// Scales the shape about the frame's centre: a point on the outline gets 1, one halfway out 0.5,
// and frame corners usually more. The costly ray search runs once here, so evaluating a point
// needs just one table lookup.
Pattern Shape(const Geo& g, std::vector<Poly> polys) {
    // The radius along 4096 rays, interpolated.
    auto table = std::make_shared<std::vector<double>>(4096);
    for (size_t i = 0; i < table->size(); ++i) {
        const double a = 2 * kPi * double(i) / double(table->size());
        double r = 0;
        // Taking the largest exit unites the polygons, which works because each of them contains
        // the origin. The floor of 1e-6 below keeps the later division from meeting zero.
        for (const Poly& p : polys) r = std::max(r, RayExit(p, std::cos(a), std::sin(a)));
        (*table)[i] = std::max(r, 1e-6);
    }
    return {[g, table](double x, double y) {
        const double half = g.h / 2;
        const double px = (x - g.w / 2) / half, py = (y - g.h / 2) / half;
        const double d = std::hypot(px, py);
        if (d == 0) return 0.0;
        double a = std::atan2(py, px);
        if (a < 0) a += 2 * kPi;
        const double f = a / (2 * kPi) * double(table->size());
        // Both indices wrap around, since the ray after the last is the first: f = 4095.5 blends
        // entries 4095 and 0 equally. The modulo on i0 also covers an angle that rounds up to a
        // full turn, where f is 4096.
        const size_t i0 = size_t(f) % table->size();
        const size_t i1 = (i0 + 1) % table->size();
        const double k = f - std::floor(f);
        return d / ((*table)[i0] * (1 - k) + (*table)[i1] * k);
    }};
}
// Like Shape, but for outlines with a formula, so no table is needed. radiusAt receives the atan2
// angle, -pi..pi, and must return a positive radius in half frame heights.
Pattern Radial(const Geo& g, std::function<double(double)> radiusAt) {
    return {[g, radiusAt](double x, double y) {
        const double half = g.h / 2;
        const double px = (x - g.w / 2) / half, py = (y - g.h / 2) / half;
        const double d = std::hypot(px, py);
        return d == 0 ? 0.0 : d / radiusAt(std::atan2(py, px));
    }};
}
Poly Lens(double height) {
    Poly p;
    for (int i = 0; i <= 32; ++i) {
        const double x = -1 + 2.0 * i / 32;
        p.push_back({x, -height * (1 - x * x)});
    }
    // The lower arc runs back from right to left and skips both tips, which the upper arc already
    // added. That gives 33 + 31 = 64 distinct corners in one closed loop.
    for (int i = 31; i >= 1; --i) {
        const double x = -1 + 2.0 * i / 32;
        p.push_back({x, height * (1 - x * x)});
    }
    return p;
}
Poly Heart() {
    Poly p;
    for (int i = 0; i < 128; ++i) {
        const double s = 2 * kPi * i / 128;
        const double x = 16 * std::pow(std::sin(s), 3) / 17;
        // The minus sign turns the curve upright for downward y. With the 0.1 shift below, the
        // notch lies at y = -5/17 + 0.1, about -0.19, and the tip at 1.1, so the origin stays
        // inside, as RayExit needs.
        const double y = -(13 * std::cos(s) - 5 * std::cos(2 * s) - 2 * std::cos(3 * s) - std::cos(4 * s)) / 17;
        p.push_back({x, y + 0.1});
    }
    return p;
}

// ---- Matrix wipes: an 8 x 8 grid of blocks, each with its step.
constexpr int kN = 8;
using Grid = std::array<std::array<int, kN>, kN>;  // [row][col]

Grid Snake(bool vertical) {
    Grid g{};
    for (int r = 0; r < kN; ++r)
        for (int c = 0; c < kN; ++c)
            g[r][c] = vertical ? c * kN + ((c % 2) ? kN - 1 - r : r) : r * kN + ((r % 2) ? kN - 1 - c : c);
    return g;
}
Grid DiagSnake() {
    Grid g{};
    int k = 0;
    for (int d = 0; d < 2 * kN - 1; ++d) {
        std::vector<std::pair<int, int>> cells;
        for (int r = 0; r < kN; ++r) {
            const int c = d - r;
            if (c >= 0 && c < kN) cells.push_back({r, c});
        }
        // Cells were collected from top to bottom; reversing odd diagonals makes the path turn
        // back at the border. It starts (0,0), (1,0), (0,1), (0,2), (1,1), (2,0) as row and
        // column.
        if (d % 2) std::reverse(cells.begin(), cells.end());
        for (auto [r, c] : cells) g[r][c] = k++;
    }
    return g;
}
// A clockwise inward spiral over the part (r0, c0, rows, cols) from its top-left going right.
void Spiral(Grid& g, int r0, int c0, int rows, int cols) {
    // Counting restarts at 0 on each call, so spirals placed in different parts of one grid
    // advance together.
    int top = 0, left = 0, bottom = rows - 1, right = cols - 1, k = 0;
    while (top <= bottom && left <= right) {
        for (int c = left; c <= right; ++c) g[r0 + top][c0 + c] = k++;
        for (int r = top + 1; r <= bottom; ++r) g[r0 + r][c0 + right] = k++;
        // Without this test and the next, a ring only one row or one column thick would be walked
        // back over and its cells numbered twice.
        if (top < bottom)
            for (int c = right - 1; c >= left; --c) g[r0 + bottom][c0 + c] = k++;
        if (left < right)
            for (int r = bottom - 1; r > top; --r) g[r0 + r][c0 + left] = k++;
        ++top; ++left; --bottom; --right;
    }
}
Grid SpiralGrid() {
    Grid g{};
    Spiral(g, 0, 0, kN, kN);
    return g;
}
Grid MirrorX(const Grid& s) { Grid g{}; for (int r = 0; r < kN; ++r) for (int c = 0; c < kN; ++c) g[r][c] = s[r][kN - 1 - c]; return g; }
Grid MirrorY(const Grid& s) { Grid g{}; for (int r = 0; r < kN; ++r) for (int c = 0; c < kN; ++c) g[r][c] = s[kN - 1 - r][c]; return g; }
Grid Transpose(const Grid& s) { Grid g{}; for (int r = 0; r < kN; ++r) for (int c = 0; c < kN; ++c) g[r][c] = s[c][r]; return g; }
// The top-left cell moves to the top right: g[0][7] reads s[0][0].
Grid RotateCw(const Grid& s) { Grid g{}; for (int r = 0; r < kN; ++r) for (int c = 0; c < kN; ++c) g[r][c] = s[kN - 1 - c][r]; return g; }
// Each block takes the earlier of its two steps, so two paths run at once and the wipe ends sooner
// than either alone.
Grid Min(const Grid& a, const Grid& b) { Grid g{}; for (int r = 0; r < kN; ++r) for (int c = 0; c < kN; ++c) g[r][c] = std::min(a[r][c], b[r][c]); return g; }

// Two snakes side by side over the halves (vertical: left and right columns).
Grid HalfSnakes(bool vertical, bool firstFromEnd, bool secondFromEnd) {
    Grid g{};
    const int half = kN / 2;
    for (int part = 0; part < 2; ++part) {
        const bool fromEnd = part ? secondFromEnd : firstFromEnd;
        // Restarting the count in each half makes the two snakes run side by side, with steps 0 to
        // 31 instead of 0 to 63.
        int k = 0;
        for (int a = 0; a < half; ++a)        // columns (vertical) or rows of the half
            for (int b = 0; b < kN; ++b) {    // along them
                const int along = (a % 2) ? kN - 1 - b : b;
                const int across = part * half + a;
                // Starting from the far end mirrors positions along the lines only; the lines are
                // still taken in the same order across the half.
                const int pos = fromEnd ? kN - 1 - along : along;
                if (vertical) g[pos][across] = k++;
                else g[across][pos] = k++;
            }
    }
    return g;
}

Pattern Blocks(const Geo& g, const Grid& grid) {
    int maxK = 0;
    for (const auto& row : grid) for (int k : row) maxK = std::max(maxK, k);
    Pattern p{[g, grid](double x, double y) {
        // The clamp matters at the far edge: x equal to the width gives 8, which would index past
        // the last column.
        const int c = std::clamp(int(x / g.w * kN), 0, kN - 1);
        const int r = std::clamp(int(y / g.h * kN), 0, kN - 1);
        return double(grid[r][c]);
    }};
    // This counts steps, not cells: 64 for a full snake, but 32 for two half snakes, whose blocks
    // change in pairs.
    p.blocks = maxK + 1;
    return p;
}

}  // namespace

// Codes select fixed formulas, and several groups use the offset from their first code as a
// quarter turn or table index, so renumbering a group changes its directions. Width and height
// must be positive, because the patterns divide by them.
Pattern ForCode(int32_t code, double w, double h) {
    const Geo g{w, h};
    const double cx = w / 2, cy = h / 2;
    auto box = [](double a, double b) { return std::max(a, b); };
    switch (code) {
    // Edge wipes.
    case 1: return UnitPattern(g, [](double u, double) { return u; });
    case 2: return UnitPattern(g, [](double, double v) { return v; });
    // The larger coordinate gives a box growing from a corner: at 0.5 it covers the top-left
    // quarter. Replacing u or v by 1 - u or 1 - v in the next cases moves the corner.
    case 3: return UnitPattern(g, [box](double u, double v) { return box(u, v); });
    case 4: return UnitPattern(g, [box](double u, double v) { return box(1 - u, v); });
    case 5: return UnitPattern(g, [box](double u, double v) { return box(1 - u, 1 - v); });
    case 6: return UnitPattern(g, [box](double u, double v) { return box(u, 1 - v); });
    // Distance to the nearer side on both axes: four boxes grow from the corners and meet at 0.5.
    case 7: return UnitPattern(g, [](double u, double v) { return std::max(std::min(u, 1 - u), std::min(v, 1 - v)); });
    // Doubling and taking the fraction repeats the frame in each quarter, so four boxes grow from
    // the quarters' centres.
    case 8: return UnitPattern(g, [](double u, double v) { return std::max(std::fabs(Frac(2 * u) - 0.5), std::fabs(Frac(2 * v) - 0.5)); });
    case 21: return UnitPattern(g, [](double u, double) { return std::fabs(u - 0.5); });
    case 22: return UnitPattern(g, [](double, double v) { return std::fabs(v - 0.5); });
    // The factor 2 stretches the half-width distance to 0..1, so a box from the middle of the top
    // edge reaches the sides and the bottom together.
    case 23: return UnitPattern(g, [](double u, double v) { return std::max(std::fabs(u - 0.5) * 2, v); });
    case 24: return UnitPattern(g, [](double u, double v) { return std::max(1 - u, std::fabs(v - 0.5) * 2); });
    case 25: return UnitPattern(g, [](double u, double v) { return std::max(std::fabs(u - 0.5) * 2, 1 - v); });
    case 26: return UnitPattern(g, [](double u, double v) { return std::max(u, std::fabs(v - 0.5) * 2); });
    case 41: return UnitPattern(g, [](double u, double v) { return u + v; });
    case 42: return UnitPattern(g, [](double u, double v) { return 1 - u + v; });
    // Zero at the middles of the top and bottom edges, 0.5 at the centre and corners, 1 at the
    // middles of the sides. The next case swaps the axes.
    case 43: return UnitPattern(g, [](double u, double v) { return std::fabs(u - 0.5) + 0.5 - std::fabs(v - 0.5); });
    case 44: return UnitPattern(g, [](double u, double v) { return std::fabs(v - 0.5) + 0.5 - std::fabs(u - 0.5); });
    case 45: return UnitPattern(g, [](double u, double v) { return std::fabs(u + v - 1); });
    case 46: return UnitPattern(g, [](double u, double v) { return std::fabs(u - v); });
    case 47: return UnitPattern(g, [](double u, double v) { return std::min(std::fabs(u - v), std::fabs(u + v - 1)); });
    // Zero on the diamond through the four edge middles; it spreads inwards and outwards at once,
    // reaching the centre and the corners together at 0.5.
    case 48: return UnitPattern(g, [](double u, double v) { return std::fabs(std::fabs(u - 0.5) + std::fabs(v - 0.5) - 0.5); });
    case 61: case 62: case 63: case 64:
        // The middle column has the lowest value in each row, so the front advances as a point
        // with its tip in the middle, and the last corners get 1.5.
        return Oriented(g, code - 61, [](double u, double v) { return v + std::fabs(u - 0.5); });
    case 65: case 66: case 67: case 68:
        // Zero on a bent line, from v = 0.25 in the middle to 0.75 at the sides, and growing on
        // both sides of it.
        return Oriented(g, code - 65, [](double u, double v) { return std::fabs(v - 0.25 - std::fabs(u - 0.5)); });
    // Tri adds up to 0.08 of delay along the edge, repeating six times, which gives the front its
    // teeth.
    case 71: return UnitPattern(g, [](double u, double v) { return u + 0.08 * Tri(v * 6); });
    case 72: return UnitPattern(g, [](double u, double v) { return v + 0.08 * Tri(u * 6); });
    case 73: return UnitPattern(g, [](double u, double v) { return std::fabs(u - 0.5) * 2 + 0.08 * Tri(v * 6); });
    case 74: return UnitPattern(g, [](double u, double v) { return std::fabs(v - 0.5) * 2 + 0.08 * Tri(u * 6); });
    // Iris shapes.
    case 101: return UnitPattern(g, [](double u, double v) { return std::max(std::fabs(u - 0.5), std::fabs(v - 0.5)); });
    case 102: return UnitPattern(g, [](double u, double v) { return std::fabs(u - 0.5) + std::fabs(v - 0.5); });
    case 103: case 104: case 105: case 106: return Shape(g, {Rotated(Regular(3, -90), code - 103)});
    case 107: case 108: case 109: case 110:
        // The notch corner at y = 0.1 lies just below the origin, which keeps the origin inside
        // this arrow.
        return Shape(g, {Rotated(Poly{{0, -1}, {0.866, 0.5}, {0, 0.1}, {-0.866, 0.5}}, code - 107)});
    case 111: return Shape(g, {Regular(5, -90)});
    case 112: return Shape(g, {Regular(5, 90)});
    case 113: return Shape(g, {Regular(6, 0)});
    case 114: return Shape(g, {Regular(6, 90)});
    case 119: return Radial(g, [](double) { return 1.0; });
    case 120: case 121: {
        const double a = code == 120 ? 1.6 : 1.0, b = code == 120 ? 1.0 : 1.6;
        // The ellipse's radius along angle t: a when t is 0, b when it points straight up or down.
        return Radial(g, [a, b](double t) { return 1 / std::hypot(std::cos(t) / a, std::sin(t) / b); });
    }
    case 122: return Shape(g, {Lens(0.6)});
    case 123: return Shape(g, {Rotated(Lens(0.6), 1)});
    case 124: case 125: {
        const double a = code == 124 ? 1.5 : 1.0, b = code == 124 ? 1.0 : 1.5;
        return Radial(g, [a, b](double t) {
            // The same idea with fourth powers instead of squares, which bulges the ellipse
            // towards a rounded rectangle.
            return std::pow(std::pow(std::fabs(std::cos(t) / a), 4) + std::pow(std::fabs(std::sin(t) / b), 4), -0.25);
        });
    }
    case 127: return Shape(g, {Star(4, 0.35)});
    case 128: return Shape(g, {Star(5, 0.4)});
    case 129: return Shape(g, {Star(6, 0.45)});
    case 130: return Shape(g, {Heart()});
    // The disc spans y from -0.85 to 0.15 and the flared foot starts at -0.1, so they overlap and
    // both contain the origin, as Shape's union needs.
    case 131: return Shape(g, {Shifted(Regular(32, 0, 0.5), 0, -0.35), Poly{{-0.15, -0.1}, {0.15, -0.1}, {0.35, 0.9}, {-0.35, 0.9}}});
    // Clock sweeps.
    case 201: case 202: case 203: case 204: {
        const double start = std::array{kUp, kRight, kDown, kLeft}[size_t(code - 201)];
        return {[g, cx, cy, start](double x, double y) { return g.Cw(x, y, cx, cy, start); }};
    }
    case 205: case 206: {
        const double start = code == 205 ? kUp : kRight;
        // The remainder by pi restarts the sweep after half a turn, giving two opposite hands that
        // finish together; code 207 does it with four.
        return {[g, cx, cy, start](double x, double y) { return std::fmod(g.Cw(x, y, cx, cy, start), kPi); }};
    }
    case 207: return {[g, cx, cy](double x, double y) { return std::fmod(g.Cw(x, y, cx, cy, kUp), kPi / 2); }};
    case 211: return {[g, cx, cy](double x, double y) { return g.Off(x, y, cx, cy, kUp); }};
    case 212: return {[g, cx, cy](double x, double y) { return g.Off(x, y, cx, cy, kRight); }};
    case 213: return {[g, cx, cy](double x, double y) { return std::min(g.Off(x, y, cx, cy, kUp), g.Off(x, y, cx, cy, kDown)); }};
    case 214: return {[g, cx, cy](double x, double y) { return std::min(g.Off(x, y, cx, cy, kRight), g.Off(x, y, cx, cy, kLeft)); }};
    // With the pivot on the middle of an edge the frame fills only half a turn, so the values run
    // from 0 to pi.
    case 221: return {[g, cx](double x, double y) { return g.Cw(x, y, cx, 0, kRight); }};
    case 222: return {[g, cy](double x, double y) { return g.Cw(x, y, g.w, cy, kDown); }};
    case 223: return {[g, cx](double x, double y) { return g.Cw(x, y, cx, g.h, kLeft); }};
    case 224: return {[g, cy](double x, double y) { return g.Cw(x, y, 0, cy, kUp); }};
    case 225: return {[g, cx](double x, double y) { return std::min(g.Cw(x, y, cx, 0, kRight), g.Cw(x, y, cx, g.h, kLeft)); }};
    case 226: return {[g, cy](double x, double y) { return std::min(g.Cw(x, y, 0, cy, kUp), g.Cw(x, y, g.w, cy, kDown)); }};
    // The second hand turns the other way, so both leave the right side, mirrored, where code 225
    // starts them at opposite sides.
    case 227: return {[g, cx](double x, double y) { return std::min(g.Cw(x, y, cx, 0, kRight), g.Ccw(x, y, cx, g.h, kRight)); }};
    case 228: return {[g, cy](double x, double y) { return std::min(g.Cw(x, y, 0, cy, kUp), g.Ccw(x, y, g.w, cy, kUp)); }};
    case 231: return {[g, cx](double x, double y) { return g.Off(x, y, cx, 0, kDown); }};
    case 232: return {[g, cy](double x, double y) { return g.Off(x, y, g.w, cy, kLeft); }};
    case 233: return {[g, cx](double x, double y) { return g.Off(x, y, cx, g.h, kUp); }};
    case 234: return {[g, cy](double x, double y) { return g.Off(x, y, 0, cy, kRight); }};
    case 235: return {[g, cx](double x, double y) { return std::min(g.Off(x, y, cx, 0, kDown), g.Off(x, y, cx, g.h, kUp)); }};
    case 236: return {[g, cy](double x, double y) { return std::min(g.Off(x, y, 0, cy, kRight), g.Off(x, y, g.w, cy, kLeft)); }};
    // With a corner as pivot the frame fills a quarter turn. The turning sense and start are
    // chosen so that the sweep begins along a frame edge.
    case 241: return {[g](double x, double y) { return g.Cw(x, y, 0, 0, kRight); }};
    case 242: return {[g](double x, double y) { return g.Ccw(x, y, 0, g.h, kRight); }};
    case 243: return {[g](double x, double y) { return g.Cw(x, y, g.w, g.h, kLeft); }};
    case 244: return {[g](double x, double y) { return g.Ccw(x, y, g.w, 0, kLeft); }};
    case 245: return {[g](double x, double y) { return std::min(g.Cw(x, y, 0, 0, kRight), g.Cw(x, y, g.w, g.h, kLeft)); }};
    case 246: return {[g](double x, double y) { return std::min(g.Cw(x, y, 0, g.h, kUp), g.Cw(x, y, g.w, 0, kDown)); }};
    // Each half sweeps from its own upper corner, mirrored. Both give the same angle on the
    // dividing line, so no seam shows there.
    case 251: return {[g, cx](double x, double y) { return x < cx ? g.Cw(x, y, 0, 0, kRight) : g.Ccw(x, y, g.w, 0, kLeft); }};
    case 252: return {[g, cy](double x, double y) { return y < cy ? g.Ccw(x, y, 0, 0, kDown) : g.Cw(x, y, 0, g.h, kUp); }};
    case 253: return {[g, cx](double x, double y) { return x < cx ? g.Ccw(x, y, 0, g.h, kRight) : g.Cw(x, y, g.w, g.h, kLeft); }};
    case 254: return {[g, cy](double x, double y) { return y < cy ? g.Cw(x, y, g.w, 0, kDown) : g.Ccw(x, y, g.w, g.h, kUp); }};
    case 261: return {[g, cy](double x, double y) { return x < g.w / 2 ? g.Cw(x, y, g.w / 4, cy, kUp) : g.Cw(x, y, g.w * 3 / 4, cy, kUp); }};
    case 262: return {[g, cx](double x, double y) { return y < g.h / 2 ? g.Cw(x, y, cx, g.h / 4, kRight) : g.Cw(x, y, cx, g.h * 3 / 4, kRight); }};
    // Here the lower hand mirrors the upper one; in code 262 both turn clockwise.
    case 263: return {[g, cx](double x, double y) { return y < g.h / 2 ? g.Cw(x, y, cx, g.h / 4, kRight) : g.Ccw(x, y, cx, g.h * 3 / 4, kRight); }};
    case 264: return {[g, cy](double x, double y) { return x < g.w / 2 ? g.Cw(x, y, g.w / 4, cy, kUp) : g.Ccw(x, y, g.w * 3 / 4, cy, kUp); }};
    // Block matrices.
    case 301: return Blocks(g, Snake(false));
    case 302: return Blocks(g, Snake(true));
    case 303: return Blocks(g, DiagSnake());
    // The four diagonal codes start at the top left, top right, bottom right and bottom left, in
    // that order.
    case 304: return Blocks(g, MirrorX(DiagSnake()));
    case 305: return Blocks(g, MirrorY(MirrorX(DiagSnake())));
    case 306: return Blocks(g, MirrorY(DiagSnake()));
    case 310: return Blocks(g, SpiralGrid());
    case 311: return Blocks(g, RotateCw(SpiralGrid()));
    case 312: return Blocks(g, RotateCw(RotateCw(SpiralGrid())));
    case 313: return Blocks(g, RotateCw(RotateCw(RotateCw(SpiralGrid()))));
    // Transposing or mirroring once reverses the turning sense, so codes 314 to 317 spiral
    // counter-clockwise, while the rotations before them stay clockwise.
    case 314: return Blocks(g, Transpose(SpiralGrid()));
    case 315: return Blocks(g, MirrorX(SpiralGrid()));
    case 316: return Blocks(g, RotateCw(RotateCw(Transpose(SpiralGrid()))));
    case 317: return Blocks(g, MirrorY(SpiralGrid()));
    case 320: return Blocks(g, HalfSnakes(true, false, false));
    case 321: return Blocks(g, HalfSnakes(true, true, true));
    case 322: return Blocks(g, HalfSnakes(true, false, true));
    case 323: return Blocks(g, HalfSnakes(true, true, false));
    case 324: return Blocks(g, HalfSnakes(false, false, false));
    case 325: return Blocks(g, HalfSnakes(false, true, true));
    case 326: return Blocks(g, HalfSnakes(false, false, true));
    case 327: return Blocks(g, HalfSnakes(false, true, false));
    // Two diagonal snakes start from opposite corners, bottom left and top right; the next code
    // uses the other two corners.
    case 328: return Blocks(g, Min(MirrorY(DiagSnake()), MirrorX(DiagSnake())));
    case 329: return Blocks(g, Min(DiagSnake(), MirrorY(MirrorX(DiagSnake()))));
    case 340: case 341: case 342: case 343: case 344: case 345: {
        Grid grid{};
        const int half = kN / 2;
        if (code <= 341) {  // two boxes side by side
            Spiral(grid, 0, 0, kN, half);
            Spiral(grid, 0, half, kN, half);
            // Flipping the whole grid also swaps or reflects its parts, but they are identical, so
            // the effect is just that each spiral starts from another corner. The same holds for
            // the two flips below.
            if (code == 341) grid = MirrorY(grid);
        } else if (code <= 343) {  // two boxes one above the other
            Spiral(grid, 0, 0, half, kN);
            Spiral(grid, half, 0, half, kN);
            if (code == 342) grid = MirrorX(grid);
        } else {
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c) Spiral(grid, r * half, c * half, half, half);
            if (code == 344) grid = Transpose(grid);
        }
        return Blocks(g, grid);
    }
    case 350: case 351: case 352: case 353: {
        Grid grid{};
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c) {
                const int cc = (code == 351 || code == 353) ? kN - 1 - c : c;
                // The weight 2 slants the front: for code 350, row 2 of column 0 and row 0 of
                // column 1 both get step 2. Steps run from 0 to 21, so several blocks change at
                // once.
                grid[r][c] = code <= 351 ? r + 2 * cc : cc + 2 * r;
            }
        return Blocks(g, grid);
    }
    // An unlisted code, such as 9, gives a default Pattern with no formula supplied; a caller has
    // to handle that case before evaluating points.
    default: return {};
    }
}

}  // namespace SmpteWipePatterns
