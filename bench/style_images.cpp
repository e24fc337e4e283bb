// Theme images. Pattern rendering (ImagePatt::CreateImg) of a full nine-slice pattern with every
// edge and the centre repeated, at 1920 x 60 (a tool bar) and 1000 x 1000, with pieces of 4 x 4
// and 32 x 32 pixels, opaque or with masks: small pieces must not cost much more than large ones
// (goal: at most twice), and 1000 x 1000 stays under 10 ms. Frame templates
// (ImageTemplate::DrawImgInto) for 500 cells of 128 and 256 pixels against the plain scaled draw
// a cell makes without a template (goal: at most 4 times). Times are per CreateImg call and per
// 500 cells; the ratios are printed at the end.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "framework/FolderItem.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"

namespace {

QString g_dir;
constexpr int kCells = 500;

QImage Gradient(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb((x * 7 + seed) & 0xFF, (y * 5 + seed) & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

// A checker of opaque and transparent pixels, the worst case for masks.
QImage Checker(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, ((x + y) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
}

QString PatternFolder(int piece, bool masked) {
    const QString folder = g_dir + QStringLiteral("/patt%1%2").arg(piece).arg(masked ? "m" : "");
    if (QDir(folder).exists()) return folder;
    QDir().mkpath(folder);
    for (int n = 1; n <= 9; ++n) {
        Gradient(piece, piece, n * 20).save(folder + QStringLiteral("/%1.png").arg(n));
        if (masked) Checker(piece, piece).save(folder + QStringLiteral("/%1Mask.png").arg(n));
    }
    WriteText(folder + QStringLiteral("/patt.ppref"),
              "!Format=[PlanePrefs]\n!DocumentName=[Class:ImagePatt]\n!DocumentVersion=[100]\n"
              "ImgExtension=[png]\nImgResizeMethodX=[1]\nImgResizeMethodY=[1]\nColorBackground=[&c808080]\n");
    return folder;
}

QString TemplateFolder() {
    const QString folder = g_dir + QStringLiteral("/template");
    if (QDir(folder).exists()) return folder;
    QDir().mkpath(folder);
    Gradient(160, 160, 3).save(folder + QStringLiteral("/frame.png"));
    QImage outline(160, 160, QImage::Format_RGB32);
    outline.fill(Qt::white);
    QImage window = outline;
    {
        QPainter(&outline).fillRect(4, 4, 152, 152, Qt::black);
        QPainter(&window).fillRect(12, 12, 136, 136, Qt::black);
    }
    outline.save(folder + QStringLiteral("/frameMask.png"));
    window.save(folder + QStringLiteral("/pictureMask.png"));
    WriteText(folder + QStringLiteral("/template.ppref"),
              "!Format=[PlanePrefs]\n!DocumentName=[Class:ImageTemplate]\n!DocumentVersion=[101]\n"
              "ImgFrameRGB=[frame.png]\nImgFrameMask=[frameMask.png]\nImgPictureMask=[pictureMask.png]\n");
    return folder;
}

// Args: piece side, masked (0/1), width, height.
void BM_PattCreateImg(benchmark::State& state) {
    const int piece = int(state.range(0));
    const ImagePatt pattern(FolderItem(PatternFolder(piece, state.range(1) != 0) + QStringLiteral("/patt.ppref")));
    if (!pattern.IsInited()) state.SkipWithError("pattern not read");
    for (auto _ : state) benchmark::DoNotOptimize(pattern.CreateImg(int32_t(state.range(2)), int32_t(state.range(3))));
}
BENCHMARK(BM_PattCreateImg)
    ->ArgsProduct({{4, 32}, {0, 1}, {1920}, {60}})
    ->ArgsProduct({{4, 32}, {0, 1}, {1000}, {1000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The cell's source: a preview larger than the cell, as the thumbnailer gives them.
PicturePtr Preview() { return Picture::FromQImage(Gradient(320, 240, 1)); }

// Arg: the square's side. 500 cells drawn into a cell picture each.
void BM_TemplateDrawImgInto(benchmark::State& state) {
    const int size = int(state.range(0));
    ImageTemplate frame(FolderItem(TemplateFolder() + QStringLiteral("/template.ppref")));
    if (!frame.IsInited()) state.SkipWithError("template not read");
    const PicturePtr source = Preview();
    const PicturePtr cell = Picture::New(size + 2, size + 2);
    for (auto _ : state)
        for (int i = 0; i < kCells; ++i) frame.DrawImgInto(source, cell, 1, 1, size);
}
BENCHMARK(BM_TemplateDrawImgInto)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TemplatePlotImgInto(benchmark::State& state) {
    const int size = int(state.range(0));
    ImageTemplate frame(FolderItem(TemplateFolder() + QStringLiteral("/template.ppref")));
    const PicturePtr source = Preview();
    const PicturePtr cell = Picture::New(size + 2, size + 2);
    for (auto _ : state)
        for (int i = 0; i < kCells; ++i) frame.PlotImgInto(source, cell->Graphics(), 1, 1, size);
}
BENCHMARK(BM_TemplatePlotImgInto)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a cell draws without a template: the preview fitted into the square.
void BM_PlainScaledDraw(benchmark::State& state) {
    const int size = int(state.range(0));
    const PicturePtr source = Preview();
    const PicturePtr cell = Picture::New(size + 2, size + 2);
    const int h = size * 240 / 320;
    for (auto _ : state)
        for (int i = 0; i < kCells; ++i)
            cell->Graphics().DrawPicture(*source, 1, 1 + (size - h) / 2, size, h, 0, 0, 320, 240);
}
BENCHMARK(BM_PlainScaledDraw)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const std::map<std::string, double>& times, const std::string& a, const std::string& b,
                const char* goal) {
    const auto ia = times.find(a), ib = times.find(b);
    if (ia == times.end() || ib == times.end() || ib->second <= 0) return;
    std::printf("%-48s / %-40s = %5.2f  (goal %s)\n", a.c_str(), b.c_str(), ia->second / ib->second, goal);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_dir = dir.path();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios:\n");
    for (const char* masked : {"0", "1"}) {
        for (const char* size : {"1920/60", "1000/1000"}) {
            const std::string tail = std::string("/") + masked + "/" + size + "/real_time";
            PrintRatio(reporter.times, "BM_PattCreateImg/4" + tail, "BM_PattCreateImg/32" + tail, "<= 2");
        }
    }
    for (const char* size : {"128", "256"}) {
        const std::string tail = std::string("/") + size + "/real_time";
        PrintRatio(reporter.times, "BM_TemplateDrawImgInto" + tail, "BM_PlainScaledDraw" + tail, "<= 4");
        PrintRatio(reporter.times, "BM_TemplatePlotImgInto" + tail, "BM_PlainScaledDraw" + tail, "none");
    }
    return 0;
}
