// The resize step, its window and the undo of a resize on a 24-megapixel (6000 x 4000) photo.
//
// 1. The resize step (TPicEditResizer, a Stretch rule in percent) against libvips's command-line
//    tool (VipsReference.h) in the same run, both sides pinned to the same cores, vips with
//    VIPS_CONCURRENCY = their count:
//      50 %   vs  vips resize photo.v out.v 0.5 --kernel lanczos3
//      25 %   vs  vips resize photo.v out.v 0.25 --kernel lanczos3
//      150 %  vs  vips resize photo.v out.v 1.5 --kernel lanczos3
//    Targets: each ratio (ours / vips) at most 1.0. Ours: the step's Run on the photo in memory
//    (decoded once before, as an open picture holds it), the new picture made and every pixel
//    written. vips: the whole command (process start, reading photo.v from /dev/shm, the resize,
//    writing out.v to /dev/shm). One untimed run of each side first, then `runs` rounds in
//    alternating order; each ratio's min / median / max is printed.
// 2. The resize window on the photo: from a keystroke in the width field until the preview has
//    been painted. Target: at most 30 ms (the median; every keystroke printed). The opening (the
//    photo reduced once for the preview, the first update and paint) is printed beside it.
// 3. The undo of a resize on the picture window's stack (StackablePicture): from the undo until
//    the photo is in hand again (as bench_picturewindow_undo counts it); the redo likewise.
//    Target: at most 300 ms each. The time until it is also drawn fitted into a 1280 x 800 view
//    (KiriImgView, as the picture window shows it) is printed beside them.
// 4. The cost of keeping the alpha: the resizes of 1. on the photo and on it half transparent
//    (BenchAlphaCost.h, target at most 1.10).
//
// Usage: bench_picedit_resize [runs (5)] [cores (0: all this process may use)] [sections (1234)]
// (sections: the digits of the parts to run, "4" for the alpha cost alone).
// Run it on a Release build (scripts/bench-picedit.sh builds it and installs libvips-tools).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchAlphaCost.h"
#include "BenchEventLoop.h"
#include "BenchPictures.h"
#include "BenchTargets.h"
#include "VipsReference.h"
#include "controls/KiriImgView.h"
#include "framework/FolderItem.h"
#include "framework/Graphics.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/TOpenImage.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/WinPicEdit_Resizer.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/CPicMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kKeyTargetMs = 30.0;
constexpr double kUndoTargetMs = 300.0;

std::shared_ptr<TPicEditResizer> ResizeStep(double percent) {
    return std::make_shared<TPicEditResizer>(
        nullptr, std::make_shared<PictureResizer>(percent, percent, PictureResizer::Stretch, PictureResizer::Percent,
                                                  PictureResizer::None));
}

// ---- 1. The step against vips ----

void AgainstVips(const PicturePtr& photo, const std::string& vFile, const std::string& out, int cores, int runs) {
    const struct {
        double percent;
        const char* scale;
    } operations[] = {{50, "0.5"}, {25, "0.25"}, {150, "1.5"}};
    std::printf("\n1. resize of the 6000 x 4000 photo, %d cores (pinned), VIPS_CONCURRENCY=%d, %d rounds\n", cores,
                cores, runs);
    for (const auto& op : operations) {
        const int w = int(kWidth * op.percent / 100.0 + 0.5), h = int(kHeight * op.percent / 100.0 + 0.5);
        const auto ours = [&]() -> double {
            const auto step = ResizeStep(op.percent);
            const double start = bench::vips::NowMs();
            PicturePtr result = step->Run(Variant(photo)).ObjectAs<Picture>();
            const double ms = bench::vips::NowMs() - start;
            if (!result || result->Width() != w || result->Height() != h) return -1;
            return ms;
        };
        const std::vector<std::string> args = {"resize", vFile, out, op.scale, "--kernel", "lanczos3"};
        const auto theirs = [&]() -> double {
            std::remove(out.c_str());
            return bench::vips::Run(args, cores);
        };
        if (ours() < 0 || theirs() < 0) {
            std::printf("  %g %%: FAILED\n", op.percent);
            bench::NoteMissed();
            continue;
        }
        const bench::vips::Pairs pairs = bench::vips::Alternate(runs, ours, theirs);
        const bench::vips::Spread r = pairs.Ratio(), t = pairs.Ours(), v = pairs.Theirs();
        const bool met = pairs.Met();
        std::printf("  %3g %% (%d x %d): ours %.1f ms, vips %.1f ms (medians); ratio min %.2f / median %.2f / max "
                    "%.2f (target <= 1.0) %s\n",
                    op.percent, w, h, t.median, v.median, r.min, r.median, r.max, bench::Verdict(met));
    }
}

// ---- 4. Keeping the alpha ----

void AlphaCost(const PicturePtr& photo, int runs) {
    std::printf("\n4. keeping the alpha (half-transparent photo / opaque photo, target <= %.2f)\n", bench::kAlphaCostTarget);
    const PicturePtr veiled = bench::HalfTransparent(photo);
    for (const double percent : {50.0, 25.0, 150.0}) {
        const auto on = [percent](const PicturePtr& picture) {
            return [percent, picture]() -> double {
                const auto step = ResizeStep(percent);
                const double start = bench::vips::NowMs();
                PicturePtr result = step->Run(Variant(picture)).ObjectAs<Picture>();
                const double ms = bench::vips::NowMs() - start;
                return result ? ms : -1;
            };
        };
        const std::string name = "resize " + std::to_string(int(percent)) + " %";
        bench::ReportAlphaCost(name.c_str(), runs, on(photo), on(veiled));
    }
}

// ---- 2. The window ----

// Runs the action and waits until the preview canvas painted after it; milliseconds, -1 on timeout.
double Painted(WinPicEdit_Resizer& window, const std::function<void()>& action) {
    const int before = window.PreviewPaints();
    QElapsedTimer clock;
    clock.start();
    action();
    if (!bench::RunEventsUntil([&] { return window.PreviewPaints() > before; }, 5000)) return -1;
    return clock.nsecsElapsed() / 1e6;
}

void Window(const PicturePtr& photo, int runs) {
    std::vector<double> opens, keys;
    for (int round = 0; round < runs; ++round) {
        WinPicEdit_Resizer window;
        QElapsedTimer opening;
        opening.start();
        WinPicEdit_Resizer::SetModalRunnerForTesting([&](WinPicEdit_Resizer& w) {
            if (!bench::RunEventsUntil([&] { return w.PreviewPaints() > 0; }, 5000)) {
                opens.push_back(-1);
                return;
            }
            opens.push_back(opening.nsecsElapsed() / 1e6);
            // "6000" emptied key by key, then "3000", back to "30" and on to "3050": each keystroke
            // changes the width (and, locked, the height) and makes the preview again.
            const Qt::Key sequence[] = {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
                                        Qt::Key_3,         Qt::Key_0,         Qt::Key_0,         Qt::Key_0,
                                        Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_5,         Qt::Key_0};
            w.TFWidth()->setCursorPosition(w.TFWidth()->text().size());
            for (const Qt::Key key : sequence)
                keys.push_back(Painted(w, [&] { QTest::keyClick(w.TFWidth(), key); }));
        });
        window.ShowWithPreviwPicture(photo, nullptr);
        WinPicEdit_Resizer::SetModalRunnerForTesting({});
        window.CloseSetting();
    }
    std::printf("\n2. resize window, 6000 x 4000 photo, %d rounds:\n", runs);
    std::printf("  opening (no target):");
    for (double ms : opens) std::printf(" %7.1f", ms);
    std::printf("   median %7.1f ms\n", bench::Median(opens));
    std::printf("  keystroke to painted preview, ms (target <= %.0f ms):\n   ", kKeyTargetMs);
    for (double ms : keys) std::printf(" %5.1f", ms);
    const double median = bench::Median(keys);
    const double worst = keys.empty() ? -1 : *std::max_element(keys.begin(), keys.end());
    const bool met = !keys.empty() && median >= 0 && median <= kKeyTargetMs &&
                     std::none_of(keys.begin(), keys.end(), [](double s) { return s < 0; });
    std::printf("\n   median %5.1f ms, max %5.1f ms  %s\n", median, worst, bench::Verdict(met));
}

// ---- 3. Undo ----

struct Switched {
    double inHand = -1;  // the stack's switch until the picture is in hand
    double shown = -1;   // then drawn fitted into the view
};

void Undo(const PicturePtr& photo, int runs) {
    QTemporaryDir cache;
    CPicMng::InitCPicMngAt(FolderItem(cache.path()));
    // The program's default range for a machine of this kind (an eighth of the memory, 512 MiB to
    // 2 GiB): both states stay in memory.
    CPicMng::SetMaxMemSizeByte(int64_t(1024) * 1024 * 1024);
    std::vector<Switched> undos, redos;
    {
        StackablePicture stack(photo, 3);
        const auto step = ResizeStep(50);
        const PicturePtr resized = step->Run(Variant(stack.Picture())).ObjectAs<Picture>();
        stack.Save();
        stack.ChangePicture(resized);
        KiriImgView view;
        view.resize(1280, 800);
        const PicturePtr screen = Picture::New(1280, 800);
        const auto move = [&](bool forward) {
            Switched s;
            QElapsedTimer clock;
            clock.start();
            if (forward)
                stack.Redo();
            else
                stack.Undo();
            const PicturePtr now = stack.Picture();
            if (!now) return s;
            s.inHand = clock.nsecsElapsed() / 1e6;
            view.SetImage(now);
            view.SetScalAuto(1.0);
            ::Graphics& g = screen->Graphics();
            view.Redraw(&g);
            s.shown = clock.nsecsElapsed() / 1e6;
            return s;
        };
        for (int i = 0; i < runs; ++i) {
            undos.push_back(move(false));
            redos.push_back(move(true));
        }
    }
    CPicMng::TerminateCPicMng();
    const auto print = [](const char* name, const std::vector<Switched>& all, double Switched::*field) {
        std::vector<double> values;
        std::printf("  %s:", name);
        for (const Switched& s : all) {
            std::printf(" %6.1f", s.*field);
            values.push_back(s.*field);
        }
        const double median = bench::Median(values);
        std::printf("   median %6.1f ms\n", median);
        return std::any_of(values.begin(), values.end(), [](double v) { return v < 0; }) ? -1.0 : median;
    };
    std::printf("\n3. undo and redo of a 50 %% resize of the photo on the picture window's stack, ms:\n");
    const double undo = print("undo, picture in hand", undos, &Switched::inHand);
    const double redo = print("redo, picture in hand", redos, &Switched::inHand);
    print("undo, drawn fitted into a 1280 x 800 view (no target)", undos, &Switched::shown);
    print("redo, drawn fitted into a 1280 x 800 view (no target)", redos, &Switched::shown);
    const bool met = undo >= 0 && redo >= 0 && undo <= kUndoTargetMs && redo <= kUndoTargetMs;
    std::printf("  undo %.1f ms, redo %.1f ms (target <= %.0f ms) %s\n", undo, redo, kUndoTargetMs,
                bench::Verdict(met));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int cores = bench::vips::PinToCores(argc > 2 ? std::atoi(argv[2]) : 0);
    const std::string sections = argc > 3 ? argv[3] : "1234";
    const auto section = [&sections](char digit) { return sections.find(digit) != std::string::npos; };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads and stores its answers: keep them out of the user's settings.
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    PicEditClasses::RegisterArchiveClasses();
    bench::PrintLoad();

    const std::string dir = bench::vips::TmpfsFolder("tavra-bench-resize");
    if (dir.empty()) return 1;
    const std::string jpeg = dir + "/photo.jpg", vFile = dir + "/photo.v", out = dir + "/out.v";
    if (!bench::WritePhotoJpeg(jpeg, kWidth, kHeight)) return 1;
    const PicturePtr photo = TOpenImage::OpenPicture(FolderItem(QString::fromStdString(jpeg)));
    if (!photo || photo->Width() != kWidth || photo->Height() != kHeight) return 1;

    if (!section('1')) {
    } else if (!bench::vips::Installed()) {
        std::printf("vips: not installed (libvips-tools); scripts/bench-picedit.sh installs it\n");
        bench::NoteMissed();
    } else if (!bench::vips::ToVipsFormat(jpeg, vFile, cores)) {
        std::printf("vips could not read the photo\n");
        bench::NoteMissed();
    } else {
        AgainstVips(photo, vFile, out, cores, runs);
    }
    if (section('2')) Window(photo, runs);
    if (section('3')) Undo(photo, runs);
    if (section('4')) AlphaCost(photo, runs);

    PicEditPrefCenter::ReleasePicEditPrefCenter();
    std::remove(out.c_str());
    std::remove(vFile.c_str());
    std::remove(jpeg.c_str());
    rmdir(dir.c_str());
    bench::PrintLoad();
    return bench::TargetsExitCode();
}
