// The picture window's view over a 24-megapixel picture (6000 x 4000): a 720 x 580 KiriImgViewEdit
// (the default window's view) at fit, 0.5, 1, 4 and 12. For each factor: the first paint after
// the factor changed, then repaints at rest, then 20-pixel scroll steps (each offset change with
// its paint), right and down, then back. Every repaint and every scroll step: at most 10 ms.
// Also the stand-in: the fitted first paint of the reduced copy a tab shows while its full picture
// comes back, and the paint after the full picture replaces it.
// Peak memory (the process's maximum resident size) is printed after each factor: it must stay
// flat (the view keeps one buffer, never a copy of the whole picture per paint).
// Paints go through QWidget::render into an image of the view's size, as the backing store
// would be painted. Wall time and the main thread's CPU time are both printed: on a loaded machine
// wall time also counts waiting for a core.
// Run: build/bench/bench_picturewindow_view [repeats]
#include <QApplication>
#include <QImage>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "BenchPictures.h"
#include "BenchTargets.h"
#include "controls/KiriImgViewScaledCache.h"
#include "framework/Picture.h"
#include "controls/KiriImgViewEdit.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kTargetMs = 10.0;

double msSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing paintTimed(KiriImgView& view, QImage& frame) {
    const auto t = SteadyClock::now();
    const double cpu = threadCpuMs();
    view.render(&frame);
    return {msSince(t), threadCpuMs() - cpu};
}

struct Series {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Add(const Timing& t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    double Worst() const { return wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end()); }
    double WorstCpu() const { return cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()); }
};

// Scroll steps of 20 view pixels: `steps` right and down, then as many back.
Series scrollSteps(KiriImgView& view, QImage& frame, int steps) {
    Series s;
    for (int leg = 0; leg < 2; ++leg) {
        const int d = leg == 0 ? 20 : -20;
        for (int i = 0; i < steps; ++i) {
            const auto t = SteadyClock::now();
            const double cpu = threadCpuMs();
            view.SetScrollX(view.ScrollX() + d);
            view.SetScrollY(view.ScrollY() + d);
            view.render(&frame);
            s.Add({msSince(t), threadCpuMs() - cpu});
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;

    KiriImgViewEdit view;
    view.resize(720, 580);
    QImage frame(720, 580, QImage::Format_ARGB32_Premultiplied);
    const double startRss = peakRssMb();
    PicturePtr picture = bench::PhotoLikePicture(6000, 4000);
    view.SetImage(picture);
    const double pictureRss = peakRssMb();
    std::printf("KiriImgViewEdit 720 x 580 over 6000 x 4000; %d repaints and %d scroll steps of 20 px per factor\n",
                repeats, 2 * repeats);
    std::printf("peak RSS: %.1f MB before the picture, %.1f MB with it\n", startRss, pictureRss);
    std::printf("%-6s %-16s %-26s %-26s %-9s %s\n", "scale", "first paint", "repaint median/worst",
                "scroll median/worst", "peak MB", "verdict (worst cpu <= 10 ms)");

    std::vector<double> peaks;
    for (const double scale : {0.0, 0.5, 1.0, 4.0, 12.0}) {
        view.SetScalAuto(1.0);
        if (scale > 0) view.SetScale(scale);
        view.SetScrollX(0);
        view.SetScrollY(0);
        const Timing first = paintTimed(view, frame);
        Series rest;
        for (int i = 0; i < repeats; ++i) rest.Add(paintTimed(view, frame));
        // Start left of and above the centre, so the steps stay inside the scroll limits.
        view.SetScrollX(view.ScrollX() - 20 * repeats / 2);
        view.SetScrollY(view.ScrollY() - 20 * repeats / 2);
        view.render(&frame);
        const Series scroll = scrollSteps(view, frame, repeats);
        const double peak = peakRssMb();
        peaks.push_back(peak);
        // Judged by the main thread's CPU time: on a loaded machine the wall time's worst case
        // also holds the time the thread waited for a core (both are printed).
        const bool met = rest.WorstCpu() <= kTargetMs && scroll.WorstCpu() <= kTargetMs;
        char label[16];
        if (scale > 0)
            std::snprintf(label, sizeof label, "%.1f", scale);
        else
            std::snprintf(label, sizeof label, "fit%.3f", view.Scale());
        std::printf("%-6s %6.2f (cpu %5.2f) %6.2f / %6.2f (cpu %5.2f) %6.2f / %6.2f (cpu %5.2f) %8.1f  %s\n", label, first.wall,
                    first.cpu, bench::Median(rest.wall), rest.Worst(), rest.WorstCpu(), bench::Median(scroll.wall),
                    scroll.Worst(), scroll.WorstCpu(), peak, bench::Verdict(met));
    }
    const double growth = peaks.back() - peaks.front();
    std::printf("peak RSS growth over the factors: %.1f MB (flat: under 16 MB) %s\n", growth, bench::Verdict(growth < 16.0));

    // The stand-in a tab shows while its full picture comes back: a 750 x 500 copy (a DCT-scaled
    // 1/8 decode) standing in for the 6000 x 4000 picture, fitted; then the full picture swapped in.
    PicturePtr reduced = Picture::FromQImage(
        picture->Image().scaled(750, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32));
    view.SetImageStandIn(reduced, QSize(6000, 4000));
    view.SetScalAuto(1.0);
    const Timing standIn = paintTimed(view, frame);
    const Timing standInAgain = paintTimed(view, frame);
    view.SetImage(picture);
    const Timing swapped = paintTimed(view, frame);
    // The fitted copy made ahead on a worker, as the window gives it with the full picture.
    const QSize fitted = KiriImgView::FittedSize(QSize(6000, 4000), QSize(720, 580), 1.0);
    const auto t = SteadyClock::now();
    const QImage prescaled = KiriImgViewScaledCache::Fitted(*picture, fitted);
    const double fittedMs = msSince(t);
    view.SetImage(picture);
    view.SetScalAuto(1.0);
    view.SetPrescaled(prescaled);
    const Timing withPrescaled = paintTimed(view, frame);
    std::printf("\nstand-in fitted: first paint %.2f ms, again %.2f ms; full picture swapped in: %.2f ms (cpu %.2f)\n",
                standIn.wall, standInAgain.wall, swapped.wall, swapped.cpu);
    std::printf("fitted copy made ahead (one thread, off the main thread in the window): %.2f ms; paint with it %.2f ms %s\n",
                fittedMs, withPrescaled.wall, bench::Verdict(withPrescaled.wall <= kTargetMs));
    std::printf("peak RSS at the end: %.1f MB\n", peakRssMb());
    return bench::TargetsExitCode();
}
