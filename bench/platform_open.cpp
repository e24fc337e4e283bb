// Opening a large photo: the full-size picture through OSLib::OpenAsPictureByCoreGraphics, and a
// 256-pixel preview through QImageReader's scaled (DCT) decoding. Each case runs in its own child
// process so that its peak memory (ru_maxrss) is its own; "Baseline" shows what the process
// holds before any picture is opened. Files: a synthesized 5120 x 2880 baseline JPEG, the same
// with Exif orientation 6, and a progressive one when Qt's writer can make it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "imaging/OSLibImages.h"

namespace {

constexpr int kWidth = 5120;
constexpr int kHeight = 2880;
QString g_dir;

QString pathOf(const char* name) { return g_dir + QLatin1Char('/') + QLatin1String(name); }

void reportPeak(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// A photo-like picture: smooth gradients with fine noise, so that entropy decoding costs what it
// does on real photos.
QImage synthesize() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::mt19937 random(42);
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int n = int(random() % 24);
            row[x] = qRgb((x * 255 / kWidth + n) & 255, (y * 255 / kHeight + n) & 255, ((x ^ y) / 16 + n) & 255);
        }
    }
    return image;
}

bool writeJpeg(const QImage& image, const QString& path, bool progressive) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (progressive) {
        if (!writer.supportsOption(QImageIOHandler::ProgressiveScanWrite)) return false;
        writer.setProgressiveScanWrite(true);
    }
    return writer.write(image);
}

// The same JPEG with an Exif segment carrying orientation 6 right after the SOI marker.
void writeOriented(const QString& from, const QString& to) {
    QFile in(from);
    in.open(QIODevice::ReadOnly);
    const QByteArray jpeg = in.readAll();
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 18);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    char length[2];
    qToBigEndian(uint16_t(payload.size() + 2), length);
    segment.append(length, 2).append(payload);
    QFile out(to);
    out.open(QIODevice::WriteOnly);
    out.write(jpeg.left(2) + segment + jpeg.mid(2));
}

void BM_Baseline(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(QImageReader(pathOf("baseline.jpg")).size());
    reportPeak(state);
}

void BM_OpenFullSize(benchmark::State& state, const char* name) {
    const FolderItem file(pathOf(name));
    if (!file.Exists()) {
        state.SkipWithError("file not made");
        return;
    }
    for (auto _ : state) {
        PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(file);
        if (!picture) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(picture);
    }
    reportPeak(state);
}

// Qt's decode alone, for comparison with the full opening.
void BM_DecodeOnly(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        QImageReader reader(pathOf(name));
        reader.setAllocationLimit(1024);
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
    }
    reportPeak(state);
}

void BM_Scaled256(benchmark::State& state, const char* name) {
    if (!QFile::exists(pathOf(name))) {
        state.SkipWithError("file not made");
        return;
    }
    for (auto _ : state) {
        QImageReader reader(pathOf(name));
        reader.setScaledSize(QSize(256, 256 * kHeight / kWidth));
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
    }
    reportPeak(state);
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenFullSize, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_OpenFullSize, orientation6, "oriented.jpg")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_OpenFullSize, progressive, "progressive.jpg")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_DecodeOnly, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Scaled256, baseline, "baseline.jpg")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Scaled256, progressive, "progressive.jpg")->Unit(benchmark::kMillisecond)->MinTime(1.0);

const char* const kCases[] = {
    "BM_Baseline",
    "BM_OpenFullSize/baseline",
    "BM_OpenFullSize/orientation6",
    "BM_OpenFullSize/progressive",
    "BM_DecodeOnly/baseline",
    "BM_Scaled256/baseline",
    "BM_Scaled256/progressive",
};

// Runs f in a child process and waits for it; false when the child failed.
template <class F>
bool inChild(F f) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) _exit(f());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_dir = dir.path();

    // The files are made in a child too, so no case inherits the synthesis's memory.
    const bool made = inChild([&] {
        QCoreApplication app(argc, argv);
        const QImage image = synthesize();
        if (!writeJpeg(image, pathOf("baseline.jpg"), false)) return 1;
        writeOriented(pathOf("baseline.jpg"), pathOf("oriented.jpg"));
        if (!writeJpeg(image, pathOf("progressive.jpg"), true))
            std::printf("Qt's JPEG writer cannot write progressive files: those cases are skipped\n");
        return 0;
    });
    if (!made) return 1;
    std::printf("%d x %d JPEG: baseline %lld bytes\n", kWidth, kHeight,
                static_cast<long long>(QFileInfo(pathOf("baseline.jpg")).size()));

    bool ok = true;
    for (const char* filter : kCases) {
        ok &= inChild([&] {
            QCoreApplication app(argc, argv);
            std::vector<char*> args(argv, argv + argc);
            std::string filterArg = std::string("--benchmark_filter=^") + filter + "(/|$)";
            args.push_back(filterArg.data());
            int n = int(args.size());
            benchmark::Initialize(&n, args.data());
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        });
    }
    return ok ? 0 : 1;
}
