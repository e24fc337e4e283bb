// The geometry steps on a 24-megapixel (6000 x 4000) photo against libvips's command-line tool
// (VipsReference.h) in the same run, both sides pinned to the same cores, vips with
// VIPS_CONCURRENCY = their count:
//   rotation by 30 degrees with growth (TPicEditRotate)   vs  vips rotate photo.v out.v 30
//   flip, left to right (TPicEditReflect, ParamV)         vs  vips flip photo.v out.v horizontal
//   quarter turn clockwise (TPicEditTurn)                 vs  vips rot photo.v out.v d90
// Targets: each ratio (ours / vips) at most 1.0.
// Then the cost of keeping the alpha: each step on the photo and on it half transparent
// (BenchAlphaCost.h, target at most 1.10).
//
// What is timed. Ours: the step's Run on the photo already in memory (decoded once before, as an
// open picture holds it), the new picture made and every pixel written, on all the pinned cores
// (the step's worker plus the editing pool); the result is dropped after the clock stops. vips: the
// whole command (process start, reading photo.v from /dev/shm, the operation, writing out.v to
// /dev/shm). Each operation gets one untimed run of each side first, then `runs` timed rounds in
// alternating order; each ratio's min / median / max over the rounds is printed.
//
// Usage: bench_picedit_geometry [runs (5)] [cores (0: all this process may use)]
// Run it through scripts/bench-picedit.sh (installs libvips-tools when missing) on a Release build.
#include <QApplication>
#include <QBuffer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchAlphaCost.h"
#include "BenchPictures.h"
#include "BenchTargets.h"
#include "VipsReference.h"
#include "framework/FolderItem.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditServices.h"
#include "picedit/TOpenImage.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/TPicEditTurn.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Operation {
    const char* name;
    std::function<std::shared_ptr<PicEditTask>()> step;
    std::vector<std::string> vipsArgs;  // before "photo.v out.v", after it
    std::vector<std::string> vipsTail;
    int width, height;  // of the result, to check it
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int cores = bench::vips::PinToCores(argc > 2 ? std::atoi(argv[2]) : 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PicEditClasses::RegisterArchiveClasses();

    if (!bench::vips::Installed()) {
        std::printf("vips: not installed (libvips-tools); scripts/bench-picedit.sh installs it\n");
        return 1;
    }
    const std::string dir = bench::vips::TmpfsFolder("tavra-bench-geometry");
    if (dir.empty()) return 1;
    const std::string jpeg = dir + "/photo.jpg", vFile = dir + "/photo.v", out = dir + "/out.v";
    if (!bench::WritePhotoJpeg(jpeg, kWidth, kHeight) || !bench::vips::ToVipsFormat(jpeg, vFile, cores)) {
        std::printf("could not make the photo\n");
        return 1;
    }
    const PicturePtr photo = TOpenImage::OpenPicture(FolderItem(QString::fromStdString(jpeg)));
    if (!photo || photo->Width() != kWidth || photo->Height() != kHeight) return 1;

    const PicEditServices::TurnMargins grown =
        PicEditServices::TurnMarginsFor(kWidth, kHeight, PicEditServices::ChangeAngleToRadian(30.0), true);
    const std::vector<Operation> operations = {
        {"rotation by 30 degrees with growth",
         [] { return std::make_shared<TPicEditRotate>(nullptr, 30.0, true, Color(0, 0, 0)); },
         {"rotate"}, {"30"}, kWidth + 2 * grown.x, kHeight + 2 * grown.y},
        {"flip left to right", [] { return std::make_shared<TPicEditReflect>(false, true); },
         {"flip"}, {"horizontal"}, kWidth, kHeight},
        {"quarter turn clockwise", [] { return std::make_shared<TPicEditTurn>(true); },
         {"rot"}, {"d90"}, kHeight, kWidth},
    };

    std::printf("6000 x 4000 photo, %d cores (pinned), VIPS_CONCURRENCY=%d, %d rounds\n", cores, cores, runs);
    bench::PrintLoad();
    bool allMet = true;
    for (const Operation& op : operations) {
        std::vector<std::string> vipsArgs = op.vipsArgs;
        vipsArgs.push_back(vFile);
        vipsArgs.push_back(out);
        vipsArgs.insert(vipsArgs.end(), op.vipsTail.begin(), op.vipsTail.end());
        const auto ours = [&]() -> double {
            const std::shared_ptr<PicEditTask> step = op.step();
            const double start = bench::vips::NowMs();
            PicturePtr result = step->Run(Variant(photo)).ObjectAs<Picture>();
            const double ms = bench::vips::NowMs() - start;
            if (!result || result->Width() != op.width || result->Height() != op.height) return -1;
            return ms;
        };
        const auto theirs = [&]() -> double {
            std::remove(out.c_str());
            return bench::vips::Run(vipsArgs, cores);
        };
        if (ours() < 0 || theirs() < 0) {
            std::printf("%s: FAILED\n", op.name);
            allMet = false;
            continue;
        }
        const bench::vips::Pairs pairs = bench::vips::Alternate(runs, ours, theirs);
        const bench::vips::Spread r = pairs.Ratio(), t = pairs.Ours(), v = pairs.Theirs();
        const bool met = pairs.Met();
        allMet = allMet && met;
        std::printf("%s: ours %.1f ms, vips %.1f ms (medians); ratio min %.2f / median %.2f / max %.2f (target <= 1.0) %s\n",
                    op.name, t.median, v.median, r.min, r.median, r.max, met ? "met" : "NOT MET");
    }
    std::printf("Keeping the alpha (half-transparent photo / opaque photo, target <= %.2f)\n", bench::kAlphaCostTarget);
    const PicturePtr veiled = bench::HalfTransparent(photo);
    for (const Operation& op : operations) {
        const auto on = [&](const PicturePtr& picture) {
            return [&, picture]() -> double {
                const std::shared_ptr<PicEditTask> step = op.step();
                const double start = bench::vips::NowMs();
                PicturePtr result = step->Run(Variant(picture)).ObjectAs<Picture>();
                const double ms = bench::vips::NowMs() - start;
                return result && result->Width() == op.width ? ms : -1;
            };
        };
        allMet = bench::ReportAlphaCost(op.name, runs, on(photo), on(veiled)) && allMet;
    }
    std::remove(out.c_str());
    std::remove(vFile.c_str());
    std::remove(jpeg.c_str());
    rmdir(dir.c_str());
    return allMet ? 0 : 2;
}
