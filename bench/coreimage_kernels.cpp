// The kernels alone on a picture of the Core Image dialogs' preview size (a 6000 x 4000 photo
// reduced for a 1920 x 1080 view: 1920 x 1280), at the dialogs' initial values and their largest,
// scaled to it: the zoom blur (short streaks; long ones, cut into runs, the centre in the middle
// and on a corner), the edge work (also half transparent, and at the photo's initial radius: a
// sampled kernel and box passes), edges on the photo (opaque, and half transparent held straight), unsharp mask, bloom, gloom, pointillize, crystallize, the noise reduction and the kaleidoscope. Usage: bench_coreimage_kernels [Google Benchmark flags].
// The kernels use every core the process may: pin it (taskset). On one core all their work is on
// the timing thread, and its CPU time is the work whatever else the machine runs.
#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchPictures.h"
#include "coreimage/ZuCIImage.h"
#include "coreimage/ZuCIKernels.h"

namespace {

const QImage& Preview() {
    static const QImage image = bench::PhotoLikePicture(1920, 1280)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

constexpr double kScale = 0.32;  // the preview's scale of the photo

void BM_ZoomBlur(benchmark::State& state, double cx, double cy, double amount) {
    const QImage& src = Preview();
    const ZuCoreImage::Kernels::Point centre{cx * src.width(), cy * src.height()};
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::ZoomBlur(src, centre, amount * kScale).constBits());
}

// The preview half transparent (alpha 128 throughout), premultiplied.
const QImage& SeeThroughPreview() {
    static const QImage image = [] {
        QImage straight = Preview().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < straight.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(straight.scanLine(y));
            for (int x = 0; x < straight.width(); ++x) row[x] = (row[x] & 0x00ffffffu) | 0x80000000u;
        }
        return straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return image;
}

void BM_EdgeWork(benchmark::State& state, double radius, bool seeThrough) {
    const QImage& src = seeThrough ? SeeThroughPreview() : Preview();
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::EdgeWork(src, radius * kScale).constBits());
}

// Edges on the photo-sized picture the section 4 of bench_coreimage_filters renders (6000 x 4000):
// opaque, premultiplied; and half transparent, held straight (its colours and a mask of level 127),
// as the engine hands a masked picture to the kernel.
const QImage& LargePhoto() {
    static const QImage image = bench::PhotoLikePicture(6000, 4000)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

void BM_Edges(benchmark::State& state, bool seeThrough) {
    const QImage& src = LargePhoto();
    if (!seeThrough) {
        for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::Edges(src, 1.0).constBits());
        return;
    }
    static const ZuCoreImage::StraightPixels straight = [&] {
        QImage mask(src.size(), QImage::Format_Grayscale8);
        mask.fill(127);
        return ZuCoreImage::StraightPixels{src.convertToFormat(QImage::Format_ARGB32), mask};
    }();
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::EdgesPlaced(straight, 1.0).colours.constBits());
}

enum class Mix { unsharp, bloom, gloom };

void BM_BlurMix(benchmark::State& state, Mix mix, double radius) {
    const QImage& src = Preview();
    for (auto _ : state) {
        QImage out = mix == Mix::unsharp ? ZuCoreImage::Kernels::UnsharpMask(src, radius * kScale, 1.0)
                     : mix == Mix::bloom ? ZuCoreImage::Kernels::Bloom(src, radius * kScale, 1.0)
                                         : ZuCoreImage::Kernels::Gloom(src, radius * kScale, 1.0);
        benchmark::DoNotOptimize(out.constBits());
    }
}

// The radius in Core Image units, as the engine seeds the cells from it.
void BM_Pointillize(benchmark::State& state, double radius) {
    const QImage& src = Preview();
    const ZuCoreImage::Kernels::Point centre{150 * kScale, src.height() - 150 * kScale};
    const uint32_t seed = ZuCoreImage::Kernels::SeedOf(radius);
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::Pointillize(src, centre, radius * kScale, seed).constBits());
}

// Crystallize's radius as pointillize's.
void BM_Crystallize(benchmark::State& state, double radius) {
    const QImage& src = Preview();
    const ZuCoreImage::Kernels::Point centre{150 * kScale, src.height() - 150 * kScale};
    const uint32_t seed = ZuCoreImage::Kernels::SeedOf(radius);
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::Crystallize(src, centre, radius * kScale, seed).constBits());
}

// The noise reduction's 3 x 3 neighbourhoods do not scale.
void BM_NoiseReduction(benchmark::State& state, double level, double sharpness) {
    const QImage& src = Preview();
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::NoiseReduction(src, level, sharpness).constBits());
}

// The centre as fractions of the picture with y up, as the dialog sets it.
void BM_Kaleidoscope(benchmark::State& state, double cx, double cy, double angle) {
    const QImage& src = Preview();
    const ZuCoreImage::Kernels::Point centre{cx * src.width(), (1.0 - cy) * src.height()};
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::Kaleidoscope(src, centre, 6, angle).constBits());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ZoomBlur, initial, 0.5, 0.5, 20.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomBlur, largest_amount, 0.5, 0.5, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomBlur, largest_amount_corner, 1.0, 0.0, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, initial, 3.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, largest, 100.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, initial_half_transparent, 3.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, largest_half_transparent, 100.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, kernel_and_boxes, 3.0 / kScale, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, kernel_and_boxes_half_transparent, 3.0 / kScale, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Edges, photo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Edges, photo_half_transparent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlurMix, unsharp_initial, Mix::unsharp, 2.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlurMix, unsharp_largest, Mix::unsharp, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlurMix, bloom_initial, Mix::bloom, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlurMix, bloom_largest, Mix::bloom, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlurMix, gloom_initial, Mix::gloom, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlurMix, gloom_largest, Mix::gloom, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pointillize, initial, 20.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pointillize, largest, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Crystallize, initial, 20.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Crystallize, largest, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NoiseReduction, initial, 0.002, 0.4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NoiseReduction, largest, 0.1, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kaleidoscope, initial, 0.5, 0.5, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kaleidoscope, largest, 1.0, 1.0, 2 * 3.141592)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
