// The blurs that take eight pixels at once or two blurs in one pass, against their plain
// definitions one pixel at a time.
#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BlurReferences.h"
#include "CoreImageTestSupport.h"
#include "coreimage/ZuCIKernels.h"

using namespace ZuCoreImage;

namespace {

// A smooth scene with hard shapes, its lower right part see-through to varying degrees, as
// premultiplied pixels.
QImage BlurScene(int w, int h) { return CoreImageTest::SeeThroughScene(w, h); }

using CoreImageTest::PixelAt;

// The edge work by its definition: a fine blur (half the radius, at least 0.5) and a coarse one (the
// radius, at least 1) each made on its own; white where the fine blur's luma is above the coarse
// one's, black where below, a smooth step between; the lumas of the blurs' straight colours (their
// bytes divided by their alpha byte), the inks at the picture's alpha.
QImage EdgeWorkByDefinition(const QImage& src, double sigma) {
    const QImage fine = Kernels::GaussianBlur(src, std::max(0.5, sigma * 0.5));
    const QImage coarse = Kernels::GaussianBlur(src, std::max(1.0, sigma));
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    auto byte = [](float v) { return float(uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f)); };
    auto luma = [&byte](uint32_t p) {
        const float a = float(p >> 24), k = a >= 255.0f ? 1.0f : 255.0f / std::max(a, 1.0f);
        return 0.2125f * byte(float((p >> 16) & 0xff) * k) + 0.7154f * byte(float((p >> 8) & 0xff) * k) +
               0.0721f * byte(float(p & 0xff) * k);
    };
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const float t = std::clamp(0.5f + (luma(PixelAt(fine, x, y)) - luma(PixelAt(coarse, x, y))) / 16.0f, 0.0f, 1.0f);
            const float a = float(PixelAt(src, x, y) >> 24);
            const uint32_t v = uint32_t(byte(std::min(t * t * (3.0f - 2.0f * t) * 255.0f * (a / 255.0f), a)));
            reinterpret_cast<uint32_t*>(out.scanLine(y))[x] = (uint32_t(a) << 24) | (v << 16) | (v << 8) | v;
        }
    return out;
}

// A Gaussian blur below two pixels by its definition, one pixel at a time: the kernel sampled at
// whole offsets out to three sigma (rounded up), its weights made to add up to one; across the
// rows, each pixel's weighted sum of its neighbours in order (edges extended) rounded to a byte;
// then the same down the columns of that.
QImage SampledGaussianByDefinition(const QImage& src, double sigma) {
    const int r = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<float> w(size_t(2 * r + 1));
    double total = 0;
    for (int k = -r; k <= r; ++k) total += w[size_t(k + r)] = float(std::exp(-0.5 * k * k / (sigma * sigma)));
    for (float& v : w) v = float(v / total);
    auto pass = [&](const QImage& in, bool across) {
        QImage out(in.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x) {
                uint32_t p = 0;
                for (int l = 0; l < 4; ++l) {
                    float acc = 0;
                    for (int k = -r; k <= r; ++k) {
                        const int sx = across ? std::clamp(x + k, 0, in.width() - 1) : x;
                        const int sy = across ? y : std::clamp(y + k, 0, in.height() - 1);
                        acc += w[size_t(k + r)] * float((PixelAt(in, sx, sy) >> (8 * l)) & 0xff);
                    }
                    p |= uint32_t(uint8_t(std::clamp(acc, 0.0f, 255.0f) + 0.5f)) << (8 * l);
                }
                reinterpret_cast<uint32_t*>(out.scanLine(y))[x] = p;
            }
        return out;
    };
    return pass(pass(src, true), false);
}

// The largest difference of a channel between two pictures of one size, and how many channel
// values are off by more than 4.
struct ChannelDifference {
    int largest = 0;
    double share = 0;  // of all channel values, of those off by more than 4
};

ChannelDifference ChannelDifferenceOf(const QImage& a, const QImage& b) {
    ChannelDifference d;
    int64_t differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int l = 0; l < 4; ++l) {
                const int e = std::abs(int((PixelAt(a, x, y) >> (8 * l)) & 0xff) - int((PixelAt(b, x, y) >> (8 * l)) & 0xff));
                d.largest = std::max(d.largest, e);
                differing += e > 4;
            }
    d.share = double(differing) / (4.0 * a.width() * a.height());
    return d;
}

struct RestoreEightAtOnce {
    ~RestoreEightAtOnce() { Kernels::UseEightAtOnce(true); }
};

}  // namespace

// The edge work's two blurs, made in the same passes, give every pixel of the two blurs made apart:
// radii from the least to the dialog's largest, kernels and boxes, pictures narrower than a stripe
// of columns and of a width not a multiple of one, a single pixel.
TEST(BlurKernelsTest, EdgeWorkIsItsTwoBlursMadeApartToTheByte) {
    struct Case {
        int w, h;
        double sigma;
    };
    for (const Case& c : {Case{120, 90, 0}, Case{120, 90, 0.81}, Case{120, 90, 3}, Case{120, 90, 4.5}, Case{120, 90, 27},
                          Case{120, 90, 100}, Case{40, 33, 3}, Case{17, 5, 2.5}, Case{3, 2, 1}, Case{1, 1, 3}, Case{16, 1, 27}}) {
        const QImage src = BlurScene(c.w, c.h);
        const QImage got = Kernels::EdgeWork(src, c.sigma);
        const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + " radius " + std::to_string(c.sigma);
        ASSERT_EQ(got.size(), src.size()) << label;
        EXPECT_EQ(CoreImageTest::MaxDifference(got, EdgeWorkByDefinition(src, c.sigma)), 0) << label;
    }
    // Not a picture of one ink: the scene's shapes show.
    const QImage scene = Kernels::EdgeWork(BlurScene(120, 90), 3);
    EXPECT_GT(CoreImageTest::MaxDifference(scene, QImage(scene.size(), QImage::Format_ARGB32_Premultiplied)), 100);
}

// A Gaussian blur below two pixels, its kernel's radius known when it runs, gives the bytes of the
// definition: every radius of such a kernel (one to six), pictures narrower than a stripe of columns
// and of a width not a multiple of one, a single pixel and a single row.
TEST(BlurKernelsTest, ASmallGaussianBlurIsItsSampledKernelToTheByte) {
    struct Case {
        int w, h;
        double sigma;
    };
    for (const Case& c : {Case{120, 90, 0.25}, Case{120, 90, 0.5}, Case{120, 90, 0.8}, Case{120, 90, 1.0}, Case{120, 90, 1.3},
                          Case{120, 90, 1.5}, Case{120, 90, 1.99}, Case{40, 33, 0.6}, Case{17, 5, 1.2}, Case{3, 2, 1.9},
                          Case{1, 1, 0.5}, Case{40, 1, 0.9}}) {
        const QImage src = BlurScene(c.w, c.h);
        const QImage got = Kernels::GaussianBlur(src, c.sigma);
        const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + " sigma " + std::to_string(c.sigma);
        ASSERT_EQ(got.size(), src.size()) << label;
        EXPECT_EQ(CoreImageTest::MaxDifference(got, SampledGaussianByDefinition(src, c.sigma)), 0) << label;
        if (c.w > 8 && c.h > 8 && c.sigma >= 0.5) {
            EXPECT_GT(CoreImageTest::MaxDifference(got, src), 10) << label;
        }
    }
}

// Streaks cut into runs take their run lengths by their number of samples, one picture of runs or
// two: at every number from the least cut into runs to the most (24 .. 48 samples) the blur keeps
// to the definition within the runs' bounds and gives the bytes of one pixel at a time.
TEST(BlurKernelsTest, ZoomBlurRunsKeepToTheDefinitionAtEveryStreakLength) {
    RestoreEightAtOnce restore;
    const QImage src = BlurScene(96, 72);
    const Kernels::Point center{51.3, 40.6};
    for (int n = 24; n <= 48; ++n) {
        const double amount = n - 1.5;  // n samples
        const std::string label = "samples " + std::to_string(n);
        Kernels::UseEightAtOnce(true);
        const QImage eight = Kernels::ZoomBlur(src, center, amount);
        Kernels::UseEightAtOnce(false);
        const QImage single = Kernels::ZoomBlur(src, center, amount);
        ASSERT_EQ(eight.size(), src.size()) << label;
        EXPECT_EQ(CoreImageTest::MaxDifference(eight, single), 0) << label;
        const ChannelDifference d = ChannelDifferenceOf(eight, CoreImageTest::ZoomByDefinition(src, center, amount));
        EXPECT_LE(d.largest, 16) << label;
        EXPECT_LE(d.share, 0.02) << label;
        EXPECT_GT(CoreImageTest::MaxDifference(eight, src), 10) << label;
    }
}

// The zoom blur taking eight neighbours at once, from their rays to their packed means, keeps to
// the definition: within one level for streaks of up to 23 samples (the samples taken as the
// definition takes them, the weights between pixels in 1024ths and 512ths), within 16 levels for
// longer ones (cut into runs read from pictures of shorter runs, each rounded to bytes and read
// between pixels) of which at most one channel value in fifty is off by more than 4; and it gives
// the very bytes of one pixel at a time. Centres inside, on a corner and outside; no amount, small
// ones, the longest short streaks, the preview's largest and the dialog's largest; pictures smaller
// than eight pixels across and a single pixel; see-through and opaque (whose alpha sums, past 2^31
// in fixed point from 17 samples on, come to n times 255).
TEST(BlurKernelsTest, ZoomBlurEightAtOnceKeepsToItsDefinition) {
    struct Case {
        int w, h;
        Kernels::Point center;
        double amount;
    };
    RestoreEightAtOnce restore;
    const Case cases[] = {
        {160, 120, {80, 60}, 0},       {160, 120, {80, 60}, 0.4},     {160, 120, {80, 60}, 2.5},   {160, 120, {80, 60}, 5.4},
        {160, 120, {37.2, 90.6}, 20},  {160, 120, {61.3, 47.8}, 21.7}, {160, 120, {80, 60}, 22.9},    {160, 120, {80, 60}, 27},    {160, 120, {160, 0}, 27},
        {160, 120, {80, 60}, 47.5},    {160, 120, {0, 120}, 100},     {160, 120, {-50, 40}, 12},   {160, 120, {-50, 40}, 27},
        {160, 120, {250, 200}, 100},   {7, 5, {3, 2}, 6},             {7, 5, {-3, 9}, 30},         {1, 1, {0.5, 0.5}, 20},
        {1, 1, {9, -4}, 100},          {9, 2, {4.5, 1}, 3},           {33, 17, {16, 8}, 40},
        // Tall and narrow, the centre on the top or the bottom edge: many bands of rows, each
        // reading the pictures of runs over several bands up or down (made just ahead of it).
        {24, 160, {12, 0}, 30},        {24, 160, {12, 160}, 30},      {24, 160, {6, 159.5}, 47.5},
    };
    for (const Case& c : cases) {
        for (const bool opaque : {false, true}) {
            const QImage src = opaque ? CoreImageTest::Scene(c.w, c.h)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                      : BlurScene(c.w, c.h);
            const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + " centre " + std::to_string(c.center.x) + ", " +
                                      std::to_string(c.center.y) + " amount " + std::to_string(c.amount) + (opaque ? " opaque" : " see-through");
            Kernels::UseEightAtOnce(true);
            const QImage eight = Kernels::ZoomBlur(src, c.center, c.amount);
            Kernels::UseEightAtOnce(false);
            const QImage single = Kernels::ZoomBlur(src, c.center, c.amount);
            ASSERT_EQ(eight.size(), src.size()) << label;
            EXPECT_EQ(CoreImageTest::MaxDifference(eight, single), 0) << label;
            const ChannelDifference d = ChannelDifferenceOf(eight, CoreImageTest::ZoomByDefinition(src, c.center, c.amount));
            const bool runs = std::ceil(c.amount) + 1 >= 24;
            EXPECT_LE(d.largest, runs ? 16 : 1) << label;
            if (runs) {
                EXPECT_LE(d.share, 0.02) << label;
            }
            RecordProperty(label, std::to_string(d.largest) + " " + std::to_string(d.share));
            // A streak of a pixel or more changes the scene.
            if (c.amount >= 2 && c.w > 8) {
                EXPECT_GT(CoreImageTest::MaxDifference(eight, src), 10) << label;
            }
            // An opaque picture stays opaque (its alpha sums are n times 255 exactly).
            int translucent = 0;
            for (int y = 0; opaque && y < eight.height(); ++y)
                for (int x = 0; x < eight.width(); ++x) translucent += (PixelAt(eight, x, y) >> 24) != 255;
            EXPECT_EQ(translucent, 0) << label;
        }
    }
}

// Pictures wider or taller than 32767 pixels, whose positions in 65536ths of a pixel would not fit
// 32 bits, still take long streaks as the definition does (within the runs' bounds), eight at once
// as one pixel at a time: a strip across and one down, the centre on its middle line near one end,
// so that almost every pixel of that line takes the runs.
TEST(BlurKernelsTest, ZoomBlurRunsOnAPictureBeyondThirtyTwoThousandPixels) {
    RestoreEightAtOnce restore;
    const QImage across = BlurScene(32800, 3);
    const QImage down = across.transformed(QTransform().rotate(90)).convertToFormat(across.format());
    struct Case {
        const QImage* src;
        Kernels::Point center;
    };
    for (const Case& c : {Case{&across, {40.3, 1.5}}, Case{&down, {1.5, 32700.6}}}) {
        const std::string label = std::to_string(c.src->width()) + "x" + std::to_string(c.src->height());
        Kernels::UseEightAtOnce(true);
        const QImage eight = Kernels::ZoomBlur(*c.src, c.center, 30);
        Kernels::UseEightAtOnce(false);
        const QImage single = Kernels::ZoomBlur(*c.src, c.center, 30);
        ASSERT_EQ(eight.size(), c.src->size()) << label;
        EXPECT_EQ(CoreImageTest::MaxDifference(eight, single), 0) << label;
        const ChannelDifference d = ChannelDifferenceOf(eight, CoreImageTest::ZoomByDefinition(*c.src, c.center, 30));
        EXPECT_LE(d.largest, 16) << label;
        EXPECT_LE(d.share, 0.02) << label;
        EXPECT_GT(CoreImageTest::MaxDifference(eight, *c.src), 10) << label;
    }
}

// The blurs with AVX2 (four rows side by side across, eight lanes at a time down the bands of
// columns or, for a sampled kernel, whole rows, eight pixels' mixes at once) give the bytes of the
// plain loops: the Gaussian blur, unsharp mask, bloom, gloom and edge work, with sampled kernels
// and box passes up to the preview's largest radius; pictures wider than a band of columns,
// narrower than eight pixels, rows not a multiple of four, a single pixel, one large enough to be
// shared among threads; opaque and see-through.
TEST(BlurKernelsTest, TheBlursWithAvx2AreThePlainLoopsToTheByte) {
    RestoreEightAtOnce restore;
    struct Case {
        int w, h;
        double sigma;
    };
    const std::pair<const char*, QImage (*)(const QImage&, double)> blurs[] = {
        {"gaussian", [](const QImage& s, double sigma) { return Kernels::GaussianBlur(s, sigma); }},
        {"unsharp", [](const QImage& s, double sigma) { return Kernels::UnsharpMask(s, sigma, 1.0); }},
        {"bloom", [](const QImage& s, double sigma) { return Kernels::Bloom(s, sigma, 0.7); }},
        {"gloom", [](const QImage& s, double sigma) { return Kernels::Gloom(s, sigma, 1.0); }},
        {"edge work", [](const QImage& s, double sigma) { return Kernels::EdgeWork(s, sigma); }},
    };
    for (const Case& c : {Case{203, 67, 0.8}, Case{203, 67, 1.9}, Case{203, 67, 3.2}, Case{203, 67, 32}, Case{131, 9, 6.5},
                          Case{7, 5, 2.5}, Case{1, 1, 10}, Case{403, 301, 1.5}, Case{403, 301, 3.2}}) {
        for (const bool seeThrough : {false, true}) {
            const QImage src = seeThrough ? BlurScene(c.w, c.h) : CoreImageTest::Scene(c.w, c.h)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (const auto& [name, blur] : blurs) {
                const std::string label = std::string(name) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " sigma " +
                                          std::to_string(c.sigma) + (seeThrough ? " see-through" : " opaque");
                Kernels::UseEightAtOnce(true);
                const QImage eight = blur(src, c.sigma);
                Kernels::UseEightAtOnce(false);
                const QImage single = blur(src, c.sigma);
                ASSERT_EQ(single.size(), src.size()) << label;
                const ChannelDifference d = ChannelDifferenceOf(eight, single);
                EXPECT_EQ(d.largest, 0) << label;
            }
        }
    }
}

namespace {

// Edges by the definition, in doubles: each colour channel's Sobel gradients across and down
// (neighbours outside the picture take the nearest edge pixel), their length times the intensity,
// rounded, brought within 0 and the pixel's alpha; the alpha kept.
QImage EdgesByDefinition(const QImage& src, double intensity) {
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    const auto at = [&](int x, int y, int c) {
        return double((PixelAt(src, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)) >> (8 * c)) & 0xff);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = PixelAt(src, x, y) >> 24;
            uint32_t p = a << 24;
            for (int c = 0; c < 3; ++c) {
                const double gx = at(x + 1, y - 1, c) + 2 * at(x + 1, y, c) + at(x + 1, y + 1, c) - at(x - 1, y - 1, c) -
                                  2 * at(x - 1, y, c) - at(x - 1, y + 1, c);
                const double gy = at(x - 1, y + 1, c) + 2 * at(x, y + 1, c) + at(x + 1, y + 1, c) - at(x - 1, y - 1, c) -
                                  2 * at(x, y - 1, c) - at(x + 1, y - 1, c);
                const double v = std::clamp(intensity * std::sqrt(gx * gx + gy * gy), 0.0, double(a));
                p |= uint32_t(v + 0.5) << (8 * c);
            }
            reinterpret_cast<uint32_t*>(out.scanLine(y))[x] = p;
        }
    return out;
}

}  // namespace

// Edges eight pixels at once with AVX2 give the bytes of one pixel at a time, and both keep to the
// definition (within a level: single precision's rounding): widths just above and below a group
// of eight and its edge columns, a single pixel, row and column, intensities small, negative (all
// black), the default, the preview's and large (clipped at the alpha); opaque and see-through.
TEST(BlurKernelsTest, EdgesEightAtOnceAreThePlainLoopsAndTheirDefinition) {
    RestoreEightAtOnce restore;
    struct Case {
        int w, h;
        double intensity;
    };
    for (const Case& c : {Case{203, 67, 1}, Case{203, 67, 0.32}, Case{203, 67, 0.05}, Case{203, 67, -1}, Case{203, 67, 100},
                          Case{10, 4, 1}, Case{11, 3, 2.5}, Case{17, 9, 1}, Case{18, 2, 1}, Case{9, 5, 1}, Case{1, 1, 1},
                          Case{40, 1, 3}, Case{1, 40, 3}}) {
        for (const bool seeThrough : {false, true}) {
            const QImage src = seeThrough ? BlurScene(c.w, c.h) : CoreImageTest::Scene(c.w, c.h)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + " intensity " + std::to_string(c.intensity) +
                                      (seeThrough ? " see-through" : " opaque");
            Kernels::UseEightAtOnce(true);
            const QImage eight = Kernels::Edges(src, c.intensity);
            Kernels::UseEightAtOnce(false);
            const QImage single = Kernels::Edges(src, c.intensity);
            ASSERT_EQ(eight.size(), src.size()) << label;
            EXPECT_EQ(CoreImageTest::MaxDifference(eight, single), 0) << label;
            EXPECT_LE(ChannelDifferenceOf(eight, EdgesByDefinition(src, c.intensity)).largest, 1) << label;
        }
    }
    // Not a picture of one ink: the scene's shapes show.
    const QImage scene = Kernels::Edges(CoreImageTest::Scene(120, 90)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied), 1);
    QImage black(scene.size(), QImage::Format_ARGB32_Premultiplied);
    black.fill(0xff000000u);
    EXPECT_GT(CoreImageTest::MaxDifference(scene, black), 100);
}
