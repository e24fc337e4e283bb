// The blur kernels alone on a picture of the Core Image dialogs' preview size (a 6000 x 4000 photo
// reduced for a 1920 x 1080 view: 1920 x 1280), at the dialogs' initial values and their largest,
// scaled to it: the zoom blur (short streaks; long ones, cut into runs, the centre in the middle
// and on a corner) and the edge work. Usage: bench_coreimage_kernels [Google Benchmark flags].
// The kernels use every core the process may: pin it (taskset). On one core all their work is on
// the timing thread, and its CPU time is the work whatever else the machine runs.
#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchPictures.h"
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

void BM_EdgeWork(benchmark::State& state, double radius) {
    const QImage& src = Preview();
    for (auto _ : state) benchmark::DoNotOptimize(ZuCoreImage::Kernels::EdgeWork(src, radius * kScale).constBits());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ZoomBlur, initial, 0.5, 0.5, 20.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomBlur, largest_amount, 0.5, 0.5, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomBlur, largest_amount_corner, 1.0, 0.0, 100.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, initial, 3.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgeWork, largest, 100.0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
