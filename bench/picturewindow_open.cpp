// Opening a picture in two stages (PVTPictureSource) against a bare QImageReader::read of the same
// files in the same run: a 24-megapixel baseline JPEG, the same as a progressive JPEG, and a
// 12-megapixel PNG, made in a temporary folder at start.
// - Reduced: the quick picture for a 1600 x 1000 window (a JPEG: DCT-scaled decode; progressive:
//   up to its DC scans). Aim: at most 80 ms for the JPEGs.
// - Full: the whole picture, decoded on a worker thread into a pooled buffer, as an opened picture
//   gets it. Aim: at most 1.2 times the bare decode into a reused buffer.
// - Bare: QImageReader::read() into a fresh image, and read(&image) into a reused one.
// Added rows: the reduced picture of the same baseline photo written with restart markers (one
// interval per MCU row, as many cameras write them), and of the baseline file for the program's
// default 720 x 580 window.
// The ratios are printed after the table.
#include <cstdio>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "tasks/PVTPictureSource.h"

namespace {

QString g_dir;
const QSize kWindow(1600, 1000);
const QSize kDefaultWindow(720, 580);

QString pathOf(const char* name) { return g_dir + QLatin1Char('/') + QLatin1String(name); }

// A photo-like picture: smooth gradients with fine noise, so that entropy decoding and PNG
// inflating cost what they do on real photos.
QImage synthesize(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(random() % 20);
            row[x] = qRgb((x * 255 / w + n) & 255, (y * 255 / h + n) & 255, ((x ^ y) / 24 + n) & 255);
        }
    }
    return image;
}

bool write(const QImage& image, const char* name, const char* format, bool progressive) {
    QImageWriter writer(pathOf(name), format);
    writer.setQuality(progressive || std::string(format) == "jpeg" ? 90 : 50);
    writer.setProgressiveScanWrite(progressive);
    if (writer.write(image)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", name, qPrintable(writer.errorString()));
    return false;
}

// The picture as a 4:2:0 baseline JPEG with a restart marker after every MCU row, through
// libjpeg (Qt's writer cannot ask for restart markers).
bool writeWithRestarts(const QImage& image, const char* name) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FILE* file = std::fopen(pathOf(name).toLocal8Bit().constData(), "wb");
    if (!file) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = JDIMENSION(rgb.width());
    c.image_height = JDIMENSION(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.restart_interval = unsigned((rgb.width() + 15) / 16);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(file) == 0;
}

void BM_BareFresh(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        QImageReader reader(pathOf(name));
        reader.setAllocationLimit(1024);
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_BareReused(benchmark::State& state, const char* name) {
    QImage image;
    for (auto _ : state) {
        QImageReader reader(pathOf(name));
        reader.setAllocationLimit(1024);
        if (!reader.read(&image)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The reference for the reduced stage: Qt's own scaled (DCT) read for the same window.
void BM_BareScaled(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        QImageReader reader(pathOf(name));
        reader.setAllocationLimit(1024);
        reader.setScaledSize(reader.size().scaled(kWindow, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Reduced(benchmark::State& state, const char* name, QSize window = kWindow) {
    PVTPictureSource source(FolderItem(pathOf(name)));
    for (auto _ : state) {
        const PVTPictureSource::ReducedPicture reduced = source.Reduced(window);
        if (reduced.status != PVTPictureSource::Status::Ok) state.SkipWithError("no reduced picture");
        benchmark::DoNotOptimize(reduced.image.constBits());
        state.counters["width"] = reduced.image.width();
        state.counters["scale"] = 1.0 / reduced.scaleDenominator;
    }
}

// As an opened picture gets it: a new source, its full picture asked for on a worker thread, the
// picture dropped again (its buffer goes back to the pool for the next one).
void BM_Full(benchmark::State& state, const char* name) {
    const FolderItem file(pathOf(name));
    for (auto _ : state) {
        auto source = std::make_shared<PVTPictureSource>(file);
        auto picture = std::make_shared<PicturePtr>();
        std::thread worker([source, picture] { *picture = source->WaitFull(); });
        worker.join();
        if (!*picture) {
            state.SkipWithError("no full picture");
            break;
        }
        benchmark::DoNotOptimize((*picture)->Image().constBits());
    }
}

// Collects the real times per name for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) m_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nFigures (ms, real time, fastest of three repetitions):\n");
        for (const char* file : {"baseline", "progressive", "png"}) {
            const double fresh = at("BM_BareFresh/" + std::string(file));
            const double reused = at("BM_BareReused/" + std::string(file));
            const double full = at("BM_Full/" + std::string(file));
            const double reduced = at("BM_Reduced/" + std::string(file));
            const double scaled = at("BM_BareScaled/" + std::string(file));
            std::printf("%-12s bare fresh %8.1f  bare reused %8.1f  full %8.1f (%.2f x reused, %.2f x fresh)",
                        file, fresh, reused, full, reused > 0 ? full / reused : 0.0, fresh > 0 ? full / fresh : 0.0);
            if (reduced > 0) std::printf("  reduced %6.1f (Qt's scaled read %6.1f)", reduced, scaled);
            std::printf("\n");
        }
        std::printf("%-12s reduced %6.1f (Qt's scaled read %6.1f)  restart markers, 1600 x 1000\n", "baseline",
                    at("BM_Reduced/baseline_restarts"), at("BM_BareScaled/baseline_restarts"));
        std::printf("%-12s reduced %6.1f  720 x 580\n", "baseline", at("BM_Reduced/baseline_720x580"));
    }

private:
    // The fastest repetition of the named case.
    double at(const std::string& name) const {
        for (const auto& [key, ms] : m_ms)
            if (key.rfind(name + "/", 0) == 0 && key.size() > 4 && key.compare(key.size() - 4, 4, "_min") == 0) return ms;
        return 0;
    }
    std::map<std::string, double> m_ms;
};

// Three repetitions and their fastest: on a shared machine the fastest run is the one least
// disturbed by other work.
void minOfThree(benchmark::internal::Benchmark* b) {
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

}  // namespace

BENCHMARK_CAPTURE(BM_BareFresh, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareReused, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_Full, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_Reduced, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareScaled, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareFresh, progressive, "progressive.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareReused, progressive, "progressive.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_Full, progressive, "progressive.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_Reduced, progressive, "progressive.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareScaled, progressive, "progressive.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_Reduced, baseline_restarts, "baseline_restarts.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareScaled, baseline_restarts, "baseline_restarts.jpg")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_Reduced, baseline_720x580, "baseline.jpg", kDefaultWindow)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareFresh, png, "picture.png")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_BareReused, png, "picture.png")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);
BENCHMARK_CAPTURE(BM_Full, png, "picture.png")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Apply(minOfThree);

int main(int argc, char** argv) {
    // The application object marks this thread as the main one: the full decodes are asked for
    // on worker threads, as the program asks for them.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_dir = dir.path();
    {
        const QImage photo = synthesize(6000, 4000);
        if (!write(photo, "baseline.jpg", "jpeg", false) || !write(photo, "progressive.jpg", "jpeg", true)) return 1;
        if (!writeWithRestarts(photo, "baseline_restarts.jpg")) return 1;
        if (!write(synthesize(4000, 3000), "picture.png", "png", false)) return 1;
    }
    for (const char* name : {"baseline.jpg", "progressive.jpg", "baseline_restarts.jpg", "picture.png"})
        std::printf("%-16s %6.1f MB\n", name, double(QFileInfo(pathOf(name)).size()) / 1e6);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
