// The colour change step, its dialog's live preview and the undo of a colour change on a
// 24-megapixel (6000 x 4000) photo.
//
// 1. The step (TPicEditChangeColor) against libvips's command-line tool (VipsReference.h) in the
//    same run, both sides pinned to the same cores, vips with VIPS_CONCURRENCY = their count:
//      HSV: turn 0.1, saturation 1.2, value 0.9  vs  vips sRGB2HSV photo.v hsv.v
//                                                     + vips HSV2sRGB hsv.v out.v (times summed)
//      RGB: offsets 10, 0, -10                    vs  vips linear photo.v out.v "1 1 1" "10 0 -10" --uchar
//    Targets: each ratio (ours / vips) at most 1.0. Ours: the step's run on the photo in memory
//    (the step changes its picture in place, so each round works on a fresh copy, made before the
//    clock starts). vips: the whole commands (process start, reading from /dev/shm, the operation,
//    writing to /dev/shm). One untimed run of each side first, then `runs` rounds in alternating
//    order; each ratio's min / median / max is printed.
// 2. The colour dialog on a 1920 x 1080 preview source (the step hands it the picture fitted into
//    200 x 190; a larger one is the hard case): from a slider's step until the preview has been
//    made and painted, in HSV and in RGB. Target: at most 30 ms (the median; every step printed).
//    The usual 200 x 190 source is printed beside it.
// 3. The undo of a colour change of the photo on the picture window's stack (StackablePicture):
//    from the undo until the photo is in hand again; the redo likewise. Target: at most 300 ms.
// 4. The cost of keeping the alpha: the changes of 1. on the photo and on it half transparent
//    (BenchAlphaCost.h, target at most 1.10).
//
// Usage: bench_picedit_colour [runs (5)] [cores (0: all this process may use)]
// Run it on a Release build (scripts/bench-picedit.sh installs libvips-tools).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BenchAlphaCost.h"
#include "BenchPictures.h"
#include "BenchTargets.h"
#include "VipsReference.h"
#include "framework/FolderItem.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PicEditServices.h"
#include "picedit/TOpenImage.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/WinPicEdit_HSV.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/CPicMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kStepTargetMs = 30.0;
constexpr double kUndoTargetMs = 300.0;

// ---- 1. The step against vips ----

void AgainstVips(const PicturePtr& photo, const std::string& dir, int cores, int runs) {
    const std::string vFile = dir + "/photo.v", hsv = dir + "/hsv.v", out = dir + "/out.v";
    struct Operation {
        const char* name;
        int32_t mode;
        double a, b, c;
        std::vector<std::vector<std::string>> commands;
    };
    const std::vector<Operation> operations = {
        {"HSV turn 0.1, saturation 1.2, value 0.9", 0, 0.1, 1.2, 0.9,
         {{"sRGB2HSV", vFile, hsv}, {"HSV2sRGB", hsv, out}}},
        {"RGB offsets 10, 0, -10", 1, 10, 0, -10, {{"linear", vFile, out, "1 1 1", "10 0 -10", "--uchar"}}},
    };
    std::printf("\n1. colour change of the 6000 x 4000 photo, %d cores (pinned), VIPS_CONCURRENCY=%d, %d rounds\n", cores,
                cores, runs);
    for (const Operation& op : operations) {
        const auto ours = [&]() -> double {
            const PicturePtr work = PicEditServices::CopyPicture(photo);
            if (!work) return -1;
            const auto step = std::make_shared<TPicEditChangeColor>(nullptr, op.mode, op.a, op.b, op.c);
            const double start = bench::vips::NowMs();
            const PicturePtr result = step->Run(Variant(work)).ObjectAs<Picture>();
            const double ms = bench::vips::NowMs() - start;
            return result == work ? ms : -1;
        };
        const auto theirs = [&]() -> double {
            double sum = 0;
            for (const auto& command : op.commands) {
                std::remove(command[2].c_str());
                const double ms = bench::vips::Run(command, cores);
                if (ms < 0) return -1;
                sum += ms;
            }
            return sum;
        };
        if (ours() < 0 || theirs() < 0) {
            std::printf("  %s: FAILED\n", op.name);
            bench::NoteMissed();
            continue;
        }
        const bench::vips::Pairs pairs = bench::vips::Alternate(runs, ours, theirs);
        const bench::vips::Spread r = pairs.Ratio(), t = pairs.Ours(), v = pairs.Theirs();
        const bool met = pairs.Met();
        if (!met) bench::NoteMissed();
        std::printf("  %s: ours %.1f ms, vips %.1f ms (medians); ratio min %.2f / median %.2f / max %.2f (target <= 1.0) %s\n",
                    op.name, t.median, v.median, r.min, r.median, r.max, bench::Verdict(met));
    }
    std::remove(hsv.c_str());
    std::remove(out.c_str());
}

// ---- 2. The dialog's preview ----

// The slider steps of one opening, each from setting the value until the preview is painted.
std::vector<double> SliderSteps(const PicturePtr& source, int type, int runs) {
    std::vector<double> steps;
    WinPicEdit_HSV::SetModalRunnerForTesting([&](WinPicEdit_HSV& w) {
        w.PopupMenu1()->setCurrentIndex(type);
        QApplication::processEvents();
        QSlider* sliders[] = {w.SlH(), w.SlS(), w.SlV()};
        for (int round = 0; round < runs; ++round)
            for (QSlider* slider : sliders) {
                const int draws = w.PreviewDraws(), paints = w.PreviewPaints();
                QElapsedTimer clock;
                clock.start();
                slider->setValue(slider->value() + (round % 2 == 0 ? 3 : -2));
                const double ms = clock.nsecsElapsed() / 1e6;
                steps.push_back(w.PreviewDraws() > draws && w.PreviewPaints() > paints ? ms : -1);
            }
    });
    WinPicEdit_HSV window;
    window.ShowWithPreviwPicture(source, nullptr);
    WinPicEdit_HSV::SetModalRunnerForTesting({});
    window.CloseSetting();
    return steps;
}

void Dialog(int runs) {
    std::printf("\n2. colour dialog: slider step to painted preview, ms (target <= %.0f ms for 1920 x 1080):\n", kStepTargetMs);
    const PicturePtr full = bench::PhotoLikePicture(1920, 1080);
    const PicturePtr usual = bench::PhotoLikePicture(200, 113);
    for (const auto& [name, source, judged] :
         std::vector<std::tuple<const char*, PicturePtr, bool>>{{"1920 x 1080", full, true}, {"200 x 113 (no target)", usual, false}}) {
        for (int type = 0; type < 2; ++type) {
            const std::vector<double> steps = SliderSteps(source, type, runs);
            std::printf("  %s, %s:", name, type == 0 ? "HSV" : "RGB");
            for (double ms : steps) std::printf(" %5.1f", ms);
            const double median = bench::Median(steps);
            const double worst = steps.empty() ? -1 : *std::max_element(steps.begin(), steps.end());
            const bool failed = steps.empty() || std::any_of(steps.begin(), steps.end(), [](double s) { return s < 0; });
            std::printf("\n    median %5.1f ms, max %5.1f ms", median, worst);
            if (judged) {
                const bool met = !failed && median <= kStepTargetMs;
                if (!met) bench::NoteMissed();
                std::printf("  %s", bench::Verdict(met));
            }
            std::printf("\n");
        }
    }
}

// ---- 3. Undo ----

void Undo(const PicturePtr& photo, int runs) {
    QTemporaryDir cache;
    CPicMng::InitCPicMngAt(FolderItem(cache.path()));
    // The program's default range for a machine of this kind (an eighth of the memory, 512 MiB to
    // 2 GiB): both states stay in memory.
    CPicMng::SetMaxMemSizeByte(int64_t(1024) * 1024 * 1024);
    std::vector<double> undos, redos;
    for (int32_t mode : {0, 1}) {
        StackablePicture stack(PicEditServices::CopyPicture(photo), 3);
        // As the edit chain does: the copy step's picture changed by the step, then pushed.
        const PicturePtr edited = PicEditServices::CopyPicture(stack.Picture());
        const auto step = std::make_shared<TPicEditChangeColor>(nullptr, mode, mode == 0 ? 0.1 : 10, mode == 0 ? 1.2 : 0,
                                                                mode == 0 ? 0.9 : -10);
        step->Run(Variant(edited));
        stack.Save();
        stack.ChangePicture(edited);
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            stack.Undo();
            undos.push_back(stack.Picture() ? clock.nsecsElapsed() / 1e6 : -1);
            clock.restart();
            stack.Redo();
            redos.push_back(stack.Picture() ? clock.nsecsElapsed() / 1e6 : -1);
        }
    }
    CPicMng::TerminateCPicMng();
    std::printf("\n3. undo and redo of an HSV and an RGB change of the photo on the picture window's stack, ms:\n");
    const auto print = [](const char* name, const std::vector<double>& values) {
        std::printf("  %s:", name);
        for (double v : values) std::printf(" %6.1f", v);
        const double median = bench::Median(values);
        std::printf("   median %6.1f ms\n", median);
        return std::any_of(values.begin(), values.end(), [](double v) { return v < 0; }) ? -1.0 : median;
    };
    const double undo = print("undo, picture in hand", undos);
    const double redo = print("redo, picture in hand", redos);
    const bool met = undo >= 0 && redo >= 0 && undo <= kUndoTargetMs && redo <= kUndoTargetMs;
    if (!met) bench::NoteMissed();
    std::printf("  undo %.1f ms, redo %.1f ms (target <= %.0f ms) %s\n", undo, redo, kUndoTargetMs, bench::Verdict(met));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int cores = bench::vips::PinToCores(argc > 2 ? std::atoi(argv[2]) : 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog reads and stores its answers: keep them out of the user's settings.
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    PicEditClasses::RegisterArchiveClasses();
    bench::PrintLoad();

    const std::string dir = bench::vips::TmpfsFolder("tavra-bench-colour");
    if (dir.empty()) return 1;
    const std::string jpeg = dir + "/photo.jpg", vFile = dir + "/photo.v";
    if (!bench::WritePhotoJpeg(jpeg, kWidth, kHeight)) return 1;
    const PicturePtr photo = TOpenImage::OpenPicture(FolderItem(QString::fromStdString(jpeg)));
    if (!photo || photo->Width() != kWidth || photo->Height() != kHeight) return 1;

    if (!bench::vips::Installed()) {
        std::printf("vips: not installed (libvips-tools); scripts/bench-picedit.sh installs it\n");
        bench::NoteMissed();
    } else if (!bench::vips::ToVipsFormat(jpeg, vFile, cores)) {
        std::printf("vips could not read the photo\n");
        bench::NoteMissed();
    } else {
        AgainstVips(photo, dir, cores, runs);
    }
    Dialog(runs);
    Undo(photo, runs);
    std::printf("\n4. keeping the alpha (half-transparent photo / opaque photo, target <= %.2f)\n", bench::kAlphaCostTarget);
    const PicturePtr veiled = bench::HalfTransparent(photo);
    for (const int32_t mode : {0, 1}) {
        const auto make = [mode] {
            return std::make_shared<TPicEditChangeColor>(nullptr, mode, mode == 0 ? 0.1 : 10, mode == 0 ? 1.2 : 0, mode == 0 ? 0.9 : -10);
        };
        bench::ReportAlphaCost(mode == 0 ? "HSV 0.1, 1.2, 0.9" : "RGB 10, 0, -10", runs,
                               [&] { return bench::TimedOnCopy(photo, make); }, [&] { return bench::TimedOnCopy(veiled, make); });
    }

    PicEditPrefCenter::ReleasePicEditPrefCenter();
    std::remove(vFile.c_str());
    std::remove(jpeg.c_str());
    rmdir(dir.c_str());
    bench::PrintLoad();
    return bench::TargetsExitCode();
}
