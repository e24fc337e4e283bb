// The pixel-changing edits of the picture menu on a 24-megapixel (6000 x 4000) photo, section by
// section, against libvips's command-line tool (VipsReference.h) in the same run, both sides
// pinned to the same cores, vips with VIPS_CONCURRENCY = their count, and the undo of each edit on
// the picture window's stack.
//
// Section 1, convolution filters (TPicEditFilter):
//   3 x 3 box blur                       vs  vips conv photo.v out.v k3.mat --precision integer
//   5 x 5 kernel (not separable)         vs  vips conv photo.v out.v k5.mat --precision integer
//   5 x 5 separable (1 4 6 4 1 outer)    vs  vips convsep photo.v out.v k1.mat --precision integer
//   targets: each ratio (ours / vips, medians of the rounds) at most 1.0.
// (A section for the colour change follows the same pattern: its operations into Operations(),
// its edits into the undo list.)
// Last section, undo: each section's edits applied to the photo on a StackablePicture, then undone:
// from the undo until the photo is in hand again; target at most 300 ms.
//
// What is timed. Ours: the step's Run on a copy of the photo made before the clock starts (the
// chain's copy step, which the edit chain puts before a step that changes its picture in place,
// is printed apart, without a target), the result written back into the copy, on all the pinned
// cores. vips: the whole command (process start, reading photo.v from /dev/shm, the operation,
// writing out.v to /dev/shm). One untimed run of each side first, then `runs` timed rounds in
// alternating order.
//
// Usage: bench_picedit_filters [runs (5)] [cores (0: all this process may use)]
//                              [part of an edit's name: only those ("": all)] [sections to run: "1" against vips,
//                              "u" undo, "a" keeping the alpha (all)]
// Run it on a Release build (scripts/bench-picedit.sh installs libvips-tools when missing).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
#include "picedit/PictureFilter.h"
#include "picedit/TOpenImage.h"
#include "picedit/TPicEditFilter.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/CPicMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kUndoTargetMs = 300.0;

// One edit timed against one vips command (or the sum of several, run one after another).
struct Operation {
    std::string name;
    std::function<std::shared_ptr<PicEditTask>()> step;
    std::vector<std::vector<std::string>> vipsCommands;  // "IN" and "OUT" stand for the files
};

// An edit whose undo is timed.
struct Edit {
    std::string name;
    std::function<std::shared_ptr<PicEditTask>()> step;
};

struct Files {
    std::string dir, jpeg, photo, out, between;
};

// ---- Section 1: convolution filters ----

PictureFilter Kernel(int32_t size, const std::vector<int32_t>& taps, double weight) {
    PictureFilter filter(size);
    for (int32_t i = 0; i < size * size; ++i) filter.SetTap(i % size, i / size, taps[size_t(i)]);
    filter.Weight = weight;
    return filter;
}

// vips's matrix file: "width height scale offset", then the rows.
std::string WriteMatrix(const std::string& path, int32_t width, int32_t height, double scale,
                        const std::vector<int32_t>& taps) {
    std::ofstream out(path);
    out << width << ' ' << height << ' ' << scale << " 0\n";
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) out << taps[size_t(y * width + x)] << (x + 1 < width ? " " : "\n");
    }
    return path;
}

std::vector<Operation> ConvolutionOperations(const Files& f, std::vector<Edit>& edits) {
    const std::vector<int32_t> box3(9, 1);
    const std::vector<int32_t> sharp5 = {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 21, -2, -1,
                                         0, -1, -2, -1, 0, 0, 0, -1, 0, 0};
    const std::vector<int32_t> binomial = {1, 4, 6, 4, 1};
    std::vector<int32_t> gauss5;
    for (int32_t a : binomial)
        for (int32_t b : binomial) gauss5.push_back(a * b);
    const std::string k3 = WriteMatrix(f.dir + "/k3.mat", 3, 3, 9, box3);
    const std::string k5 = WriteMatrix(f.dir + "/k5.mat", 5, 5, 1, sharp5);
    const std::string k1 = WriteMatrix(f.dir + "/k1.mat", 5, 1, 16, binomial);
    const auto step = [](PictureFilter filter) {
        return [filter] { return std::static_pointer_cast<PicEditTask>(std::make_shared<TPicEditFilter>(nullptr, &filter)); };
    };
    const std::vector<Operation> operations = {
        {"3 x 3 box blur", step(Kernel(3, box3, 9)), {{"conv", "IN", "OUT", k3, "--precision", "integer"}}},
        {"5 x 5 sharpen (not separable)", step(Kernel(5, sharp5, 1)), {{"conv", "IN", "OUT", k5, "--precision", "integer"}}},
        {"5 x 5 separable (1 4 6 4 1)", step(Kernel(5, gauss5, 256)), {{"convsep", "IN", "OUT", k1, "--precision", "integer"}}},
    };
    for (const Operation& op : operations) edits.push_back({op.name, op.step});
    return operations;
}

// ---- The runs against vips ----

double RunVips(const std::vector<std::vector<std::string>>& commands, const Files& f, int cores) {
    double total = 0;
    std::string in = f.photo;
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string out = i + 1 < commands.size() ? f.between + std::to_string(i) + ".v" : f.out;
        std::vector<std::string> args;
        for (const std::string& a : commands[i]) args.push_back(a == "IN" ? in : a == "OUT" ? out : a);
        std::remove(out.c_str());
        const double ms = bench::vips::Run(args, cores);
        if (ms < 0) return -1;
        total += ms;
        in = out;
    }
    return total;
}

void AgainstVips(const std::vector<Operation>& operations, const PicturePtr& photo, const Files& f, int cores, int runs) {
    std::printf("\n%d x %d photo, %d cores (pinned), VIPS_CONCURRENCY=%d, %d rounds\n", kWidth, kHeight, cores, cores, runs);
    for (const Operation& op : operations) {
        double copyMs = 0;
        const auto ours = [&]() -> double {
            const std::shared_ptr<PicEditTask> step = op.step();
            QElapsedTimer copyClock;
            copyClock.start();
            const PicturePtr copy = PicEditServices::CopyPicture(photo);
            copyMs = copyClock.nsecsElapsed() / 1e6;
            if (!copy) return -1;
            const double start = bench::vips::NowMs();
            const PicturePtr result = step->Run(Variant(copy)).ObjectAs<Picture>();
            const double ms = bench::vips::NowMs() - start;
            return result == copy ? ms : -1;
        };
        const auto theirs = [&] { return RunVips(op.vipsCommands, f, cores); };
        if (ours() < 0 || theirs() < 0) {
            std::printf("%s: FAILED\n", op.name.c_str());
            bench::NoteMissed();
            continue;
        }
        std::vector<double> copies;
        const auto oursWithCopy = [&] {
            const double ms = ours();
            if (ms >= 0) copies.push_back(copyMs);
            return ms;
        };
        const bench::vips::Pairs pairs = bench::vips::Alternate(runs, oursWithCopy, theirs);
        const bench::vips::Spread r = pairs.Ratio();
        const bool met = pairs.Met();
        std::printf("%s: ours %.1f ms (chain's copy before it %.1f ms), vips %.1f ms (medians); ratio min %.2f / median "
                    "%.2f / max %.2f (target <= 1.0) %s\n",
                    op.name.c_str(), bench::Median(pairs.ours), bench::Median(copies), bench::Median(pairs.theirs), r.min,
                    r.median, r.max, bench::Verdict(met));
    }
}

// ---- Last section: undo on the picture window's stack ----

void Undo(const std::vector<Edit>& edits, const PicturePtr& photo, int runs) {
    QTemporaryDir cache;
    CPicMng::InitCPicMngAt(FolderItem(cache.path()));
    CPicMng::SetMaxMemSizeByte(int64_t(1024) * 1024 * 1024);
    std::printf("\nundo of each edit of the photo on the picture window's stack (photo in hand), ms:\n");
    for (const Edit& edit : edits) {
        std::vector<double> undos;
        for (int i = 0; i < runs; ++i) {
            StackablePicture stack(PicEditServices::CopyPicture(photo), 3);
            const PicturePtr edited = PicEditServices::CopyPicture(stack.Picture());
            if (!edited || !edit.step()->Run(Variant(edited)).ObjectAs<Picture>()) break;
            stack.Save();
            stack.ChangePicture(edited);
            QElapsedTimer clock;
            clock.start();
            stack.Undo();
            const PicturePtr back = stack.Picture();
            undos.push_back(back ? clock.nsecsElapsed() / 1e6 : -1);
        }
        const double median = bench::Median(undos);
        const bool met = !undos.empty() && std::none_of(undos.begin(), undos.end(), [](double v) { return v < 0; }) &&
                         median <= kUndoTargetMs;
        std::printf("  %s: median %.1f ms (target <= %.0f ms) %s\n", edit.name.c_str(), median, kUndoTargetMs,
                    bench::Verdict(met));
    }
    CPicMng::TerminateCPicMng();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int cores = bench::vips::PinToCores(argc > 2 ? std::atoi(argv[2]) : 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PicEditClasses::RegisterArchiveClasses();
    bench::PrintLoad();

    Files f;
    f.dir = bench::vips::TmpfsFolder("tavra-bench-filters");
    if (f.dir.empty()) return 1;
    f.jpeg = f.dir + "/photo.jpg";
    f.photo = f.dir + "/photo.v";
    f.out = f.dir + "/out.v";
    f.between = f.dir + "/between";
    if (!bench::WritePhotoJpeg(f.jpeg, kWidth, kHeight)) return 1;
    const PicturePtr photo = TOpenImage::OpenPicture(FolderItem(QString::fromStdString(f.jpeg)));
    if (!photo || photo->Width() != kWidth || photo->Height() != kHeight) return 1;

    std::vector<Edit> edits;
    std::vector<Operation> operations = ConvolutionOperations(f, edits);
    const std::string only = argc > 3 ? argv[3] : "";
    const std::string sections = argc > 4 ? argv[4] : "1ua";
    const auto section = [&](char s) { return sections.find(s) != std::string::npos; };
    const auto unchosen = [&](const std::string& name) {
        return !QString::fromStdString(name).contains(QString::fromStdString(only), Qt::CaseInsensitive);
    };
    operations.erase(std::remove_if(operations.begin(), operations.end(), [&](const Operation& op) { return unchosen(op.name); }),
                     operations.end());
    edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const Edit& e) { return unchosen(e.name); }), edits.end());

    if (!section('1')) {
    } else if (!bench::vips::Installed()) {
        std::printf("vips: not installed (libvips-tools); scripts/bench-picedit.sh installs it\n");
        bench::NoteMissed();
    } else if (!bench::vips::ToVipsFormat(f.jpeg, f.photo, cores)) {
        std::printf("vips could not read the photo\n");
        bench::NoteMissed();
    } else {
        AgainstVips(operations, photo, f, cores, runs);
    }
    if (section('u')) Undo(edits, photo, runs);
    if (section('a'))
        std::printf("\nkeeping the alpha (half-transparent photo / opaque photo, target <= %.2f)\n", bench::kAlphaCostTarget);
    const PicturePtr veiled = section('a') ? bench::HalfTransparent(photo) : nullptr;
    for (const Operation& op : section('a') ? operations : std::vector<Operation>{})
        bench::ReportAlphaCost(op.name.c_str(), runs, [&] { return bench::TimedOnCopy(photo, op.step); },
                               [&] { return bench::TimedOnCopy(veiled, op.step); });

    const std::string cleanup = "rm -rf '" + f.dir + "'";
    if (std::system(cleanup.c_str()) != 0) std::printf("could not remove %s\n", f.dir.c_str());
    bench::PrintLoad();
    return bench::TargetsExitCode();
}
