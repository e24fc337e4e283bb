// The kernels that move pixels and take eight (kaleidoscope, triangle tile) or four (cells) pixels at once with
// AVX2, against the same kernels one pixel at a time.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "CoreImageTestSupport.h"
#include "coreimage/ZuCIKernels.h"

using namespace ZuCoreImage;

namespace {

// How many pixels of two pictures of one size differ in any byte (every pixel when the sizes differ).
int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return a.width() * a.height() + 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += CoreImageTest::PixelAt(a, x, y) != CoreImageTest::PixelAt(b, x, y);
    return differing;
}

// The kernel's picture made with the eight-at-once paths and without them.
template <class Render>
std::pair<QImage, QImage> BothWays(Render render) {
    struct Restore {
        ~Restore() { Kernels::UseEightAtOnce(true); }
    } restore;
    Kernels::UseEightAtOnce(true);
    QImage eight = render();
    Kernels::UseEightAtOnce(false);
    QImage single = render();
    return {eight, single};
}

}  // namespace

// The kaleidoscope eight pixels at a time gives the bytes of one at a time: every kind of fold (one
// wedge, two, odd and even counts, the dialog's largest), turns of either sign and of many turns,
// centres on a pixel centre, between pixels, on a corner (every sample beyond the edge) and outside;
// pictures of odd sizes, narrower than eight pixels and a single pixel, with see-through parts.
TEST(GeometryKernelsTest, AKaleidoscopeEightAtOnceIsOnePixelAtATime) {
    struct Case {
        int w, h, count;
        double angle;
        Kernels::Point center;
    };
    for (const Case& c : {Case{203, 67, 6, 0.0, {101.5, 33.5}}, Case{203, 67, 1, 0.4, {60, 20}}, Case{203, 67, 2, -2.0, {101, 33}},
                          Case{203, 67, 7, 6.283184, {203, 0}}, Case{203, 67, 64, 1.0, {10, 60}}, Case{203, 67, 3, 1000.25, {-40, 120}},
                          Case{203, 67, 5, 0.0, {101.25, 33}}, Case{19, 11, 6, 0.3, {9.5, 5.5}}, Case{7, 3, 4, 0.0, {3, 1}},
                          Case{1, 1, 6, 0.0, {0.5, 0.5}}}) {
        const QImage src = CoreImageTest::SeeThroughScene(c.w, c.h);
        const auto [eight, single] = BothWays([&] { return Kernels::Kaleidoscope(src, c.center, c.count, c.angle); });
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " count " + std::to_string(c.count) + " angle " +
                                 std::to_string(c.angle) + " centre " + std::to_string(c.center.x) + ", " + std::to_string(c.center.y);
        ASSERT_EQ(single.size(), src.size()) << what;
        EXPECT_EQ(DifferingPixels(eight, single), 0) << what;
    }
}

// Crystallize and pointillize, four pixels comparing their cells' points at once, give the bytes of
// one at a time: cells narrower than four pixels (a group of four across three cells), about the
// preview's and the dialog's largest, centres inside, on an edge and far outside; pictures of odd
// sizes, narrower than four pixels and a single pixel, with see-through parts.
TEST(GeometryKernelsTest, CellsFourAtOnceAreOnePixelAtATime) {
    struct Case {
        int w, h;
        double radius;
        Kernels::Point center;
    };
    for (const Case& c : {Case{203, 67, 1.0, {48.5, 20}}, Case{203, 67, 1.7, {0, 67}}, Case{203, 67, 2.5, {101, 33}},
                          Case{203, 67, 6.4, {48, 19.5}}, Case{203, 67, 32, {1e7, -1e7}}, Case{203, 67, 100, {-3, 70}},
                          Case{3, 5, 1.0, {1, 1}}, Case{1, 1, 20, {150, 150}}}) {
        const QImage src = CoreImageTest::SeeThroughScene(c.w, c.h);
        const uint32_t seed = Kernels::SeedOf(c.radius);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " radius " + std::to_string(c.radius) + " centre " +
                                 std::to_string(c.center.x) + ", " + std::to_string(c.center.y);
        const auto [crystals, crystalsSingle] = BothWays([&] { return Kernels::Crystallize(src, c.center, c.radius, seed); });
        ASSERT_EQ(crystalsSingle.size(), src.size()) << what;
        EXPECT_EQ(DifferingPixels(crystals, crystalsSingle), 0) << "crystallize " << what;
        const auto [dots, dotsSingle] = BothWays([&] { return Kernels::Pointillize(src, c.center, c.radius, seed); });
        ASSERT_EQ(dotsSingle.size(), src.size()) << what;
        EXPECT_EQ(DifferingPixels(dots, dotsSingle), 0) << "pointillize " << what;
    }
}

// The triangle tile eight pixels at a time gives the bytes of one at a time: tiles of one pixel to
// wider than the picture, turns of either sign, centres inside, on a corner and outside; pictures of
// odd sizes, narrower than eight pixels and a single pixel, with see-through parts.
TEST(GeometryKernelsTest, ATriangleTileEightAtOnceIsOnePixelAtATime) {
    struct Case {
        int w, h;
        double angle, width;
        Kernels::Point center;
    };
    for (const Case& c : {Case{203, 67, 0.0, 32, {101.5, 33.5}}, Case{203, 67, 6.283184, 64, {203, 0}}, Case{203, 67, -1.3, 1, {60, 20}},
                          Case{203, 67, 0.7, 500, {-40, 120}}, Case{19, 11, 2.0, 5.5, {9, 5}}, Case{1, 1, 0.0, 100, {0.5, 0.5}}}) {
        const QImage src = CoreImageTest::SeeThroughScene(c.w, c.h);
        const auto [eight, single] = BothWays([&] { return Kernels::TriangleTile(src, c.center, c.angle, c.width); });
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " angle " + std::to_string(c.angle) + " width " +
                                 std::to_string(c.width) + " centre " + std::to_string(c.center.x) + ", " + std::to_string(c.center.y);
        ASSERT_EQ(single.size(), src.size()) << what;
        EXPECT_EQ(DifferingPixels(eight, single), 0) << what;
    }
}
