// The Core Image dialogs' live preview and the editing step on a 24-megapixel (6000 x 4000) photo:
//
// 1. The photo fitted in a 1920 x 1080 editing view (the picture window's view class, shown
//    offscreen), each of the 21 dialogs run modally on it as the step runs them: opening to first
//    preview (the preview source copied, the reduced input made, the first render, painted with the
//    dialog on screen; the view has settled before, its background copy of the photo in), then a slider
//    move to the preview painted on the view, at the initial values (one step off) and with each
//    slider at its maximum (the longest paint of the view among them printed). Target: every move at
//    most 30 ms.
// 2. The step on a worker thread, whole picture, Gaussian blur radius 10, against
//    `vips gaussblur photo.v out.v 10` (VipsReference.h; target ratio at most 1.0), and a
//    1000 x 1000 selection (printed).
// 3. Undo of the step's edit on the picture window's stack (StackablePicture), until the photo is
//    in hand again. Target: at most 300 ms.
//
// Usage: bench_coreimage_preview [runs (3)] [cores (0: all)] [filter class: that dialog only, no steps].
// Run it on a Release build.
#include <QApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchEventLoop.h"
#include "BenchPictures.h"
#include "VipsReference.h"
#include "controls/KiriImgViewEdit.h"
#include "coreimage/TPicEditCoreImageFilter.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCoreImageSteps.h"
#include "coreimage/dialogs/CIFilterDialogs.h"
#include "framework/FolderItem.h"
#include "framework/Variant.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/CPicMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Counts the paints a widget receives (the dialog's own first paint, with its fonts and controls).
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class PaintCountingView : public KiriImgViewEdit {
public:
    int paints = 0;
    double paintMs = 0;  // the longest paint since the last reset

protected:
    void paintEvent(QPaintEvent* e) override {
        const double start = bench::vips::NowMs();
        KiriImgViewEdit::paintEvent(e);
        paintMs = std::max(paintMs, bench::vips::NowMs() - start);
        ++paints;
    }
};

const char* const kFilters[] = {"ZuCustomCIHSVAdjust", "ZuCIColorControls", "ZuCIExposureAdjust", "ZuCIGammaAdjust",
                                "ZuCIGaussianBlur",    "ZuCIUnsharpMask",   "ZuCINoiseReduction", "ZuCIMotionBlur",
                                "ZuCIZoomBlur",        "ZuCICrystallize",   "ZuCIBloom",          "ZuCIGloom",
                                "ZuCIEdgeWork",        "ZuCIEdges",         "ZuCIPixellate",      "ZuCIPointillize",
                                "ZuCIKaleidoscope",    "ZuCITriangleTile",  "ZuCIHueAdjust",      "ZuCISepiaTone",
                                "ZuCIColorPosterize"};

// Moves the slider and runs the event loop until the view painted again: the ms.
double MoveToPaint(QSlider* slider, int position, PaintCountingView& view) {
    const int before = view.paints;
    const double start = bench::vips::NowMs();
    slider->setValue(position);
    if (!bench::RunEventsUntil([&] { return view.paints > before; }, 5000)) return -1;
    return bench::vips::NowMs() - start;
}

double StepMs(const PicturePtr& photo, const ZuCIFilterPtr& filter, Coodinates::sRect area) {
    auto step = std::make_shared<TPicEditCoreImageFilter>(PicturePtr(), filter, area, nullptr);
    PicturePtr result;
    const double start = bench::vips::NowMs();
    std::thread worker([&] { result = step->Run(Variant(photo)).ObjectAs<Picture>(); });
    worker.join();
    const double ms = bench::vips::NowMs() - start;
    return result ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int cores = bench::vips::PinToCores(argc > 2 ? std::atoi(argv[2]) : 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ZuCoreImageSteps factory;
    std::printf("Core Image dialogs and step, %d x %d photo, %d cores, %d rounds\n", kWidth, kHeight, cores, runs);
    const PicturePtr photo = bench::PhotoLikePicture(kWidth, kHeight);
    const QString only = argc > 3 ? QString::fromUtf8(argv[3]) : QString();
    bool allMet = true;

    // ---- 1. Live preview in the view.
    PaintCountingView view;
    view.resize(1920, 1080);
    view.SetImage(photo);
    view.SetScalAuto(1);
    view.show();
    bench::RunEventsUntil([&] { return view.paints > 0; }, 5000);
    // The view settles first: the smaller copy of the photo it makes in the background for its own
    // painting arrives on the main thread once, a while after the picture is set, and a picture
    // window's user opens a dialog later than that.
    bench::RunEventsUntil([&] { return view.MadeDisplayCopy() != nullptr; }, 5000);
    std::printf("\n1. Slider move to painted preview, 1920 x 1080 view (ms; target at most 30)\n");
    std::printf("  %-22s %8s %8s %8s %8s\n", "filter", "open", "initial", "maximum", "paint");
    for (const char* name : kFilters) {
        if (!only.isEmpty() && only != QLatin1String(name)) continue;
        const ZuCIFilterPtr filter = ZuCoreImageSteps::MakeCIFilter(QLatin1String(name));
        auto dialog = ZuCoreImageSettingDialog::NewDialogForFilter(filter);
        auto* frame = dynamic_cast<CIFilterDialogFrame*>(dialog.get());
        if (!frame) continue;
        double open = 0, initial = 0, maximum = 0;
        PaintCounter framePaints;
        frame->installEventFilter(&framePaints);
        const int viewPaints = view.paints;
        const double start = bench::vips::NowMs();
        QTimer::singleShot(0, [&] {
            // Opened once the dialog is on screen with its first preview painted in the view; the
            // moves start after it, as a user's would.
            bench::RunEventsUntil([&] { return framePaints.paints > 0 && view.paints > viewPaints; }, 5000);
            open = bench::vips::NowMs() - start;
            view.paintMs = 0;
            for (QSlider* s : frame->findChildren<QSlider*>()) {
                if (!s->isVisibleTo(frame) || s->x() >= frame->width()) continue;  // the row outside the window
                const int v = s->value();
                for (int i = 0; i < runs; ++i) {
                    const double a = MoveToPaint(s, v == s->maximum() ? v - 1 : v + 1, view);
                    const double b = MoveToPaint(s, v, view);
                    initial = std::max({initial, a, b});
                }
            }
            for (QSlider* s : frame->findChildren<QSlider*>()) {
                if (s->x() >= frame->width()) continue;
                for (int i = 0; i < runs; ++i) {
                    maximum = std::max(maximum, MoveToPaint(s, s->maximum(), view));
                    maximum = std::max(maximum, MoveToPaint(s, s->maximum() - 1, view));
                }
            }
            frame->OkButton()->click();
        });
        const PicturePtr in = view.GetPreviewSource();
        const PicturePtr out = view.GetPreviewOut();
        dialog->ShowModalWithFilter(filter, in, out, [&] { view.OnPreviewUpdate(false); }, false);
        view.OnPreviewEnd();
        dialog->Close();
        const bool met = initial >= 0 && maximum >= 0 && initial <= 30 && maximum <= 30;
        allMet = allMet && met;
        std::printf("  %-22s %8.1f %8.1f %8.1f %8.1f  %s\n", name, open, initial, maximum, view.paintMs, met ? "met" : "NOT MET");
    }

    if (!only.isEmpty()) return 0;

    // ---- 2. The step on a worker.
    const auto blur = [] {
        auto f = std::make_shared<ZuCIGaussianBlur>();
        f->inputRadius(10);
        return f;
    };
    std::printf("\n2. The step on a worker, Gaussian blur radius 10 (ms: min / median / max)\n");
    const bool haveVips = bench::vips::Installed();
    const std::string dir = haveVips ? bench::vips::TmpfsFolder("tavra-ci-preview-bench") : std::string();
    const std::string jpeg = dir + "/photo.jpg", in = dir + "/photo.v", out = dir + "/out.v";
    if (!haveVips || dir.empty() || !bench::WritePhotoJpeg(jpeg, kWidth, kHeight) || !bench::vips::ToVipsFormat(jpeg, in, cores)) {
        std::printf("  vips is not available: the comparison is left out\n");
        const double ms = StepMs(photo, blur(), {});
        std::printf("  whole picture %.1f ms\n", ms);
    } else {
        StepMs(photo, blur(), {});
        const auto pairs = bench::vips::Alternate(
            runs, [&] { return StepMs(photo, blur(), {}); }, [&] { return bench::vips::Run({"gaussblur", in, out, "10"}, cores); });
        const auto o = pairs.Ours(), t = pairs.Theirs(), r = pairs.Ratio();
        std::printf("  whole picture   ours %7.1f / %7.1f / %7.1f   vips %7.1f / %7.1f / %7.1f   ratio %.2f  %s\n", o.min, o.median, o.max,
                    t.min, t.median, t.max, r.median, pairs.Met() ? "met" : "NOT MET");
        allMet = allMet && pairs.Met();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::vector<double> sel;
    for (int i = 0; i < runs; ++i) sel.push_back(StepMs(photo, blur(), {2500, 1500, 1000, 1000}));
    const auto s = bench::vips::SpreadOf(sel);
    std::printf("  1000 x 1000 selection   %7.1f / %7.1f / %7.1f\n", s.min, s.median, s.max);

    // ---- 3. Undo on the picture window's stack.
    QTemporaryDir cache;
    CPicMng::InitCPicMngAt(FolderItem(cache.path()));
    CPicMng::SetMaxMemSizeByte(int64_t(1024) * 1024 * 1024);
    std::vector<double> undo;
    {
        auto step = std::make_shared<TPicEditCoreImageFilter>(PicturePtr(), blur(), Coodinates::sRect{}, nullptr);
        for (int i = 0; i < runs; ++i) {
            StackablePicture stack(photo, 3);
            const PicturePtr edited = step->Run(Variant(stack.Picture())).ObjectAs<Picture>();
            stack.Save();
            stack.ChangePicture(edited);
            const double start = bench::vips::NowMs();
            stack.Undo();
            const PicturePtr back = stack.Picture();
            undo.push_back(back ? bench::vips::NowMs() - start : -1);
        }
    }
    CPicMng::TerminateCPicMng();
    const auto u = bench::vips::SpreadOf(undo);
    const bool undoMet = u.min >= 0 && u.max <= 300;
    allMet = allMet && undoMet;
    std::printf("\n3. Undo of the edit (ms; target at most 300)   %7.1f / %7.1f / %7.1f  %s\n", u.min, u.median, u.max,
                undoMet ? "met" : "NOT MET");

    std::printf("\n%s\n", allMet ? "All targets met." : "Some targets NOT met.");
    return 0;
}
