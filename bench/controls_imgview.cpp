// The picture view's frame time: a 6000 x 4000 and an 8000 x 6000 picture in a 1920 x 1080 view,
// at fit, 1.0 and 4.0, during a hand scroll and a rubber-band drag. A frame is one drag step of
// the view's own mouse handling plus the paint it asks for (QWidget::render into an image the
// size of the view, as the backing store would be painted). Also the time of zoom clicks on the
// first picture, paint included. Targets: under 16 ms a frame at fit, under 8 ms at 1.0 and 4.0;
// a zoom step under 150 ms. Run: build/bench/bench_controls_imgview [frames [zoom|fitted]]
// fitted: the whole copy of a 6000 x 4000 picture fitted to the view, as the single view makes it
// for a picture it is about to show (KiriImgViewScaledCache::Fitted): on the calling thread alone
// (Ahead, as a neighbour's copy is made) against shared out over the pool (Awaited), median wall
// and calling-thread CPU time of a few copies in the same run.
#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "BenchTargets.h"
#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "framework/InputState.h"
#include "framework/Picture.h"
#include "platform/HugePageImage.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The calling thread's CPU time: on a machine shared with other work, wall time also counts the
// time the thread waited for a core.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

struct Result {
    double mean = 0;
    double cpuMean = 0;
    double worst = 0;
    int worstFrame = 0;
};

void paintFrame(KiriImgView& view, QImage& frame) { view.render(&frame); }

// One gesture of `frames` drag steps; the pointer sweeps back and forth over part of the view.
Result runGesture(KiriImgView& view, QImage& frame, ScopedFakeInputState& keys, bool scroll, int frames) {
    keys.Reset();
    if (scroll) keys.SetKeyDown(Qt::Key_Space, true);
    keys.SetMouseButtons(Qt::LeftButton);
    view.SelectNone();
    const QPoint start(scroll ? 1400 : 300, scroll ? 800 : 200);
    view.Event_MouseDown(start.x(), start.y());
    paintFrame(view, frame);
    Result r;
    double total = 0;
    double cpuTotal = 0;
    for (int i = 1; i <= frames; ++i) {
        // Scrolling: 24 px a frame one way for half the frames, then back; dragging: outwards.
        const int leg = i <= frames / 2 ? i : frames - i;
        const QPoint at = scroll ? start - QPoint(leg * 24, leg * 14) : start + QPoint(i * 1400 / frames, i * 760 / frames);
        const auto t = SteadyClock::now();
        const double cpu = threadCpuMs();
        view.Event_MouseDrag(at.x(), at.y());
        paintFrame(view, frame);
        const double ms = msSince(t);
        cpuTotal += threadCpuMs() - cpu;
        total += ms;
        if (ms > r.worst) {
            r.worst = ms;
            r.worstFrame = i;
        }
    }
    view.Event_MouseUp(start.x(), start.y());
    keys.Reset();
    r.mean = total / frames;
    r.cpuMean = cpuTotal / frames;
    return r;
}

// The fitted copy at both urgencies, alternated so that both meet the same load.
void runFitted() {
    using Urgency = KiriImgViewScaledCache::Urgency;
    const PicturePtr picture = bench::PhotoLikePicture(6000, 4000);
    const QSize fit = KiriImgView::FittedSize(picture->Image().size(), QSize(1920, 1080), 1.0);
    constexpr int kCopies = 15;
    std::vector<double> wall[2], cpu[2];
    QImage first[2];
    for (int i = 0; i < kCopies; ++i) {
        for (const int u : {0, 1}) {
            const auto t = SteadyClock::now();
            const double c = threadCpuMs();
            const QImage copy = KiriImgViewScaledCache::Fitted(*picture, fit, u == 0 ? Urgency::Ahead : Urgency::Awaited);
            wall[u].push_back(msSince(t));
            cpu[u].push_back(threadCpuMs() - c);
            if (i == 0) first[u] = copy;
        }
    }
    const bool same = !first[0].isNull() && first[0] == first[1];
    std::printf("fitted copy of 6000x4000 to %dx%d, median of %d (ms wall, calling thread's CPU):\n", fit.width(),
                fit.height(), kCopies);
    std::printf("  one thread (Ahead)        %7.2f  %7.2f\n", bench::Median(wall[0]), bench::Median(cpu[0]));
    std::printf("  shared out (Awaited)      %7.2f  %7.2f   %.2f x the one thread's wall time; same pixels: %s\n",
                bench::Median(wall[1]), bench::Median(cpu[1]), bench::Median(wall[1]) / bench::Median(wall[0]),
                same ? "yes" : "NO");
    // What the shared-out copy's huge pages save: fresh copies held at once (as the single view
    // keeps a few), their pixels written the first time, ordinary against huge-page pictures.
    for (const bool huge : {false, true}) {
        std::vector<QImage> held;
        const auto t = SteadyClock::now();
        const double c = threadCpuMs();
        for (int i = 0; i < 8; ++i) {
            held.push_back(huge ? HugePageImage::Make(fit, QImage::Format_RGB32) : QImage(fit, QImage::Format_RGB32));
            held.back().fill(0xFF336699u);
        }
        std::printf("  8 fresh copies first written, %-10s %7.2f  %7.2f\n", huge ? "huge pages" : "ordinary", msSince(t),
                    threadCpuMs() - c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
    // A second argument "zoom" runs the zoom clicks only (for profiling).
    const bool zoomOnly = argc > 2 && std::string(argv[2]) == "zoom";
    if (argc > 2 && std::string(argv[2]) == "fitted") {
        runFitted();
        return 0;
    }
    ScopedFakeInputState keys;

    KiriImgView view;
    view.resize(1920, 1080);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);

    std::printf("KiriImgView, 1920 x 1080 view, %d frames per gesture; ms per frame: wall mean (worst @ frame) and\n"
                "main-thread CPU mean\n",
                frames);
    std::printf("%-12s %-6s %-29s %-29s %s\n", "picture", "scale", "hand scroll", "rubber band", "target");
    const std::vector<QSize> sizes{{6000, 4000}, {8000, 6000}};
    for (const QSize& size : sizes) {
        if (zoomOnly) break;
        PicturePtr picture = bench::PhotoLikePicture(size.width(), size.height());
        for (const double scale : {0.0, 1.0, 4.0}) {
            view.SetImage(picture);
            view.SetScalAuto(1.0);
            if (scale > 0) view.SetScale(scale);
            view.SetScrollX(0);
            view.SetScrollY(0);
            paintFrame(view, frame);  // the first paint makes the scaled copy; not a drag frame
            const Result scrollResult = runGesture(view, frame, keys, true, frames);
            const Result bandResult = runGesture(view, frame, keys, false, frames);
            char label[32];
            std::snprintf(label, sizeof label, "%dx%d", size.width(), size.height());
            char scaleText[16];
            if (scale > 0)
                std::snprintf(scaleText, sizeof scaleText, "%.1f", scale);
            else
                std::snprintf(scaleText, sizeof scaleText, "fit");
            std::printf("%-12s %-6s %6.2f (%6.2f @%3d) %5.2f   %6.2f (%6.2f @%3d) %5.2f   < %s ms\n", label, scaleText,
                        scrollResult.mean, scrollResult.worst, scrollResult.worstFrame, scrollResult.cpuMean, bandResult.mean,
                        bandResult.worst, bandResult.worstFrame, bandResult.cpuMean, scale > 0 ? "8" : "16");
        }
    }

    // Zoom clicks on the first picture from the fit, in then out, each with its paint.
    PicturePtr first = bench::PhotoLikePicture(sizes[0].width(), sizes[0].height());
    view.SetImage(first);
    view.SetScalAuto(1.0);
    paintFrame(view, frame);
    std::printf("\nzoom clicks on %dx%d (target < 150 ms each):\n", sizes[0].width(), sizes[0].height());
    auto click = [&](bool in) {
        keys.Reset();
        keys.SetKeyDown(Qt::Key_Space, true);
        keys.SetModifiers(in ? Qt::ControlModifier : Qt::ControlModifier | Qt::AltModifier);
        const double before = view.Scale();
        const auto t = SteadyClock::now();
        view.Event_MouseDown(960, 540);
        paintFrame(view, frame);
        std::printf("  %.3f -> %.3f  %7.2f ms\n", before, view.Scale(), msSince(t));
    };
    for (int i = 0; i < 7; ++i) click(true);
    for (int i = 0; i < 7; ++i) click(false);
    std::printf("again from the fit:\n");
    view.SetScalAuto(1.0);
    paintFrame(view, frame);
    for (int i = 0; i < 4; ++i) click(true);
    std::printf("scaled copies made: %lld, moved: %lld\n", static_cast<long long>(view.ScaledCache().Remakes()),
                static_cast<long long>(view.ScaledCache().Moves()));
    return 0;
}
