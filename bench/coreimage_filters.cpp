// The Core Image engine on a 24-megapixel (6000 x 4000) photo, all the cores this process may use
// (or the count given), in three sections:
//
// 1. Against libvips's command-line tool in the same run (VipsReference.h; both pinned to the same
//    cores, vips with VIPS_CONCURRENCY = their count, its whole command timed):
//      Gaussian blur radius 10 and 50   vs  vips gaussblur photo.v out.v 10 (and 50)
//      unsharp mask 2.5, 0.5            vs  vips sharpen photo.v out.v --sigma 2.5
//      colour controls (1.2, 0.1, 1.3)  vs  vips linear photo.v out.v "1.3 1.3 1.3" "20 20 20" --uchar
//    target: each ratio (ours / vips, median of the rounds) at most 1.0.
// 2. Every filter and the colour adjustment at its dialog's initial values and with every slider
//    at its far end, in ms per megapixel; target: none above 100.
// 3. The preview form from the photo into a 1920 x 1080 target: the reduced input's making, then a
//    render once it exists; target: at most 30 ms per filter.
// 4. The cost of keeping the alpha: every filter at its initial values on the photo and on it half
//    transparent (BenchAlphaCost.h, target at most 1.10).
//
// Ours: a chain renderer made on the photo with the filter and its render into a new picture (the
// photo's conversion to the engine's pixels included). Usage:
//   bench_coreimage_filters [runs (3)] [cores (0: all)] [part of a filter's name: only those ("": all)]
//                           [sections to run, e.g. "3" (all)]
// With TAVRA_BENCH_SAVE set to a folder, section 3 writes each preview there as a PNG (to compare
// the pictures of two builds). Run it on a Release build.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchAlphaCost.h"
#include "BenchPictures.h"
#include "CoreImagePresets.h"
#include "VipsReference.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCoreImageClasses.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegapixels = kWidth * double(kHeight) / 1e6;

double RenderMs(const PicturePtr& photo, const ZuCIFilterPtr& filter) {
    const double start = bench::vips::NowMs();
    ZuCIFilterApplier applier(photo, filter);
    const PicturePtr out = applier.ExecuteFilter(nullptr, true);
    const double ms = bench::vips::NowMs() - start;
    return out ? ms : -1;
}

struct VsVips {
    const char* name;
    std::function<ZuCIFilterPtr()> filter;
    std::vector<std::string> vips;  // "IN" and "OUT" stand for the files
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int cores = bench::vips::PinToCores(argc > 2 ? std::atoi(argv[2]) : 0);
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const auto chosen = [&](const QString& name) { return only.isEmpty() || name.contains(only, Qt::CaseInsensitive); };
    const std::string sections = argc > 4 ? argv[4] : "1234";
    const auto section = [&](char n) { return sections.find(n) != std::string::npos; };
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ZuCoreImageClasses::RegisterArchiveClasses();
    std::printf("Core Image engine, %d x %d photo (%.1f MP), %d cores, %d rounds\n", kWidth, kHeight, kMegapixels, cores, runs);
    const PicturePtr photo = bench::PhotoLikePicture(kWidth, kHeight);
    bool allMet = true;

    // ---- 1. Against vips.
    const bool haveVips = section('1') && bench::vips::Installed();
    const std::string dir = haveVips ? bench::vips::TmpfsFolder("tavra-ci-bench") : std::string();
    const std::string jpeg = dir + "/photo.jpg", in = dir + "/photo.v", out = dir + "/out.v";
    if (!section('1')) {
    } else if (!haveVips || dir.empty() || !bench::WritePhotoJpeg(jpeg, kWidth, kHeight) || !bench::vips::ToVipsFormat(jpeg, in, cores)) {
        std::printf("\n1. vips is not available: the comparison is left out\n");
    } else {
        const std::vector<VsVips> ops = {
            {"Gaussian blur 10", [] { auto f = std::make_shared<ZuCIGaussianBlur>(); f->inputRadius(10); return f; },
             {"gaussblur", "IN", "OUT", "10"}},
            {"Gaussian blur 50", [] { auto f = std::make_shared<ZuCIGaussianBlur>(); f->inputRadius(50); return f; },
             {"gaussblur", "IN", "OUT", "50"}},
            {"unsharp mask 2.5, 0.5", [] { auto f = std::make_shared<ZuCIUnsharpMask>(); f->inputRadius(2.5f); f->inputIntensity(0.5f); return f; },
             {"sharpen", "IN", "OUT", "--sigma", "2.5"}},
            {"colour controls 1.2, 0.1, 1.3",
             [] {
                 auto f = std::make_shared<ZuCIColorControls>();
                 f->inputSaturation(1.2f);
                 f->inputBrightness(0.1f);
                 f->inputContrast(1.3f);
                 return f;
             },
             {"linear", "IN", "OUT", "1.3 1.3 1.3", "20 20 20", "--uchar"}},
        };
        std::printf("\n1. Against vips (ms: min / median / max; ratio ours / vips)\n");
        for (const auto& op : ops) {
            if (!chosen(QString::fromLatin1(op.name))) continue;
            std::vector<std::string> args = op.vips;
            for (std::string& a : args) a = a == "IN" ? in : a == "OUT" ? out : a;
            RenderMs(photo, op.filter());
            bench::vips::Run(args, cores);
            const auto pairs = bench::vips::Alternate(
                runs, [&] { return RenderMs(photo, op.filter()); }, [&] { return bench::vips::Run(args, cores); });
            const auto o = pairs.Ours(), t = pairs.Theirs(), r = pairs.Ratio();
            std::printf("  %-32s ours %7.1f / %7.1f / %7.1f   vips %7.1f / %7.1f / %7.1f   ratio %.2f  %s\n", op.name, o.min, o.median,
                        o.max, t.min, t.median, t.max, r.median, pairs.Met() ? "met" : "NOT MET");
            allMet = allMet && pairs.Met();
        }
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // ---- 2. Every filter, ms per megapixel.
    std::printf("\n2. Every filter on the photo, ms per megapixel (target at most 100)\n");
    std::printf("  %-22s %10s %10s\n", "filter", "initial", "maximum");
    for (const auto& preset : CoreImagePresets::All()) {
        if (!chosen(preset.name) || !section('2')) continue;
        double perMp[2];
        for (int m = 0; m < 2; ++m) {
            double best = 1e300;
            for (int i = 0; i < std::max(1, runs / 2); ++i) best = std::min(best, RenderMs(photo, preset.make(m == 1)));
            perMp[m] = best / kMegapixels;
        }
        const bool met = perMp[0] <= 100 && perMp[1] <= 100;
        allMet = allMet && met;
        std::printf("  %-22s %10.1f %10.1f  %s\n", preset.name.toUtf8().constData(), perMp[0], perMp[1], met ? "met" : "NOT MET");
    }

    // ---- 3. The preview form into 1920 x 1080.
    const float scale = float(std::max(1920.0 / kWidth, 1080.0 / kHeight));
    const QString saveTo = QString::fromLocal8Bit(qgetenv("TAVRA_BENCH_SAVE"));
    std::printf("\n3. Preview form into 1920 x 1080 (scale %.3f), ms (target at most 30 once reduced)\n", double(scale));
    std::printf("  %-22s %12s %10s %10s\n", "filter", "first+reduce", "initial", "maximum");
    for (const auto& preset : CoreImagePresets::All()) {
        if (!chosen(preset.name) || !section('3')) continue;
        double first = 0, ms[2];
        for (int m = 0; m < 2; ++m) {
            const ZuCIFilterPtr f = preset.make(m == 1);
            ZuCIFilterApplier applier(photo, f);
            const PicturePtr target = Picture::New(int(kWidth * scale + 0.5f), int(kHeight * scale + 0.5f));
            double start = bench::vips::NowMs();
            applier.ExecuteFilter(scale, target, true);
            if (m == 0) first = bench::vips::NowMs() - start;
            double best = 1e300;
            for (int i = 0; i < runs; ++i) {
                start = bench::vips::NowMs();
                applier.ExecuteFilter(scale, target, true);
                best = std::min(best, bench::vips::NowMs() - start);
            }
            ms[m] = best;
            if (!saveTo.isEmpty())
                target->Image().save(saveTo + QStringLiteral("/%1-%2.png").arg(preset.name, m == 1 ? QStringLiteral("maximum") : QStringLiteral("initial")));
        }
        const bool met = ms[0] <= 30 && ms[1] <= 30;
        allMet = allMet && met;
        std::printf("  %-22s %12.1f %10.1f %10.1f  %s\n", preset.name.toUtf8().constData(), first, ms[0], ms[1], met ? "met" : "NOT MET");
    }
    // ---- 4. Keeping the alpha.
    if (section('4')) std::printf("\n4. Keeping the alpha (half-transparent photo / opaque photo, target <= %.2f)\n", bench::kAlphaCostTarget);
    const PicturePtr veiled = section('4') ? bench::HalfTransparent(photo) : nullptr;
    for (const auto& preset : CoreImagePresets::All()) {
        if (!chosen(preset.name) || !section('4')) continue;
        const bool met = bench::ReportAlphaCost(
            preset.name.toUtf8().constData(), std::max(1, runs / 2), [&] { return RenderMs(photo, preset.make(false)); },
            [&] { return RenderMs(veiled, preset.make(false)); });
        allMet = allMet && met;
    }
    std::printf("\n%s\n", allMet ? "All targets met." : "Some targets NOT met.");
    return 0;
}
