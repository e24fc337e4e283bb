// Thumbnail speed: 200 photo-sized JPEGs (2000 to 6000 pixels, about one in six progressive, half
// with a small Exif thumbnail and one in twenty with one of 320 pixels, as cameras write them),
// previews at 256 pixels through Thumbnailer on one thread and on every core, against
// vipsthumbnail (VIPS_CONCURRENCY=1) on the same files: one process per file in a row, and as
// many processes at once as there are cores. Prints milliseconds per file, the ratios against
// the targets (one thread <= 0.6 x vipsthumbnail on one thread, all cores <= 0.12 x it on 8
// cores) and the peak memory (ru_maxrss) after the all-cores pass (target < 300 MB).
//
// The corpus is synthesized once (in a child process, so its memory does not count) and kept in
// $TMPDIR/tavra-bench-thumbnails-v1. Usage: bench_thumbnails [--no-vips] [corpus folder]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QBuffer>
#include <QtEndian>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "framework/FolderItem.h"
#include "platform/Thumbnailer.h"
#include "platform/thumbnail/DecodeMemoryGate.h"

extern char** environ;

namespace {

constexpr int kFiles = 200;
constexpr int kPreview = 256;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU seconds (user + system) of this process or of its waited-for children, in ms.
double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Spec {
    int width, height;
    bool progressive;
    int thumbnailLongSide;  // 0: no Exif thumbnail
};

Spec specOf(int i) {
    static const double aspects[] = {1.5, 4.0 / 3.0, 16.0 / 9.0, 1.5, 4.0 / 3.0};
    const int longSide = 2000 + int((uint32_t(i) * 2654435761u) % 4001u);  // spread over 2000..6000
    const double aspect = aspects[i % 5];
    int w = longSide, h = int(longSide / aspect);
    if (i % 7 == 3) std::swap(w, h);  // portraits
    const int thumb = i % 20 == 0 ? 320 : (i % 2 == 0 ? 160 : 0);
    return {w, h, i % 6 == 5, thumb};
}

// Photo-like: smooth colour fields with blobs, fine grain and edges, so entropy decoding costs
// what it does on camera pictures.
QImage synthesize(int w, int h, uint32_t seed) {
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t s = seed * 2654435761u + 1;
    auto next = [&s] { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; };
    const int cx = int(next() % uint32_t(w)), cy = int(next() % uint32_t(h));
    const int tint = int(next() % 80);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int gy = y * 200 / h;
        for (int x = 0; x < w; ++x) {
            const int gx = x * 200 / w;
            const int dx = (x - cx) >> 6, dy = (y - cy) >> 6;
            const int blob = ((dx * dx + dy * dy) & 63) * 2;
            const int grain = int(next() & 15) - 8;
            const int edge = ((x >> 7) ^ (y >> 7)) & 1 ? 24 : 0;
            row[x] = qRgb(std::clamp(gx + blob / 2 + grain + edge + tint / 2, 0, 255),
                          std::clamp(gy + grain + blob / 3 + 20, 0, 255),
                          std::clamp(255 - gx / 2 - gy / 2 + grain + tint, 0, 255));
        }
    }
    return image;
}

QByteArray jpegBytes(const QImage& image, int quality, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// An APP1 Exif segment: IFD0 with orientation 1, IFD1 pointing at the JPEG thumbnail.
QByteArray exifSegment(const QByteArray& thumbnail) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto put16 = [&tiff](uint16_t v) { char b[2]; qToLittleEndian(v, b); tiff.append(b, 2); };
    auto put32 = [&tiff](uint32_t v) { char b[4]; qToLittleEndian(v, b); tiff.append(b, 4); };
    const uint32_t ifd1 = 8 + 18, thumbAt = ifd1 + 2 + 24 + 4;
    put16(1); put16(0x0112); put16(3); put32(1); put16(1); put16(0); put32(ifd1);
    put16(2);
    put16(0x0201); put16(4); put32(1); put32(thumbAt);
    put16(0x0202); put16(4); put32(1); put32(uint32_t(thumbnail.size()));
    put32(0);
    tiff += thumbnail;
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    char length[2];
    qToBigEndian(uint16_t(payload.size() + 2), length);
    return segment.append(length, 2).append(payload);
}

void makeOne(const QString& dir, int i) {
    const Spec spec = specOf(i);
    const QImage image = synthesize(spec.width, spec.height, uint32_t(i + 1));
    QByteArray jpeg = jpegBytes(image, 90, spec.progressive);
    if (spec.thumbnailLongSide > 0) {
        const QImage small = image.scaled(spec.thumbnailLongSide, spec.thumbnailLongSide, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation);
        jpeg = jpeg.left(2) + exifSegment(jpegBytes(small, 80, false)) + jpeg.mid(2);
    }
    QFile f(dir + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    if (f.open(QIODevice::WriteOnly)) f.write(jpeg);
}

// In a child process, so that the parent's peak memory is the previews' alone.
bool ensureCorpus(const QString& dir) {
    const QString marker = dir + QStringLiteral("/complete");
    if (QFileInfo::exists(marker)) return true;
    QDir().mkpath(dir);
    std::fprintf(stderr, "Synthesizing %d photos in %s ...\n", kFiles, qPrintable(dir));
    const pid_t child = fork();
    if (child == 0) {
        std::atomic<int> nextIndex{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            pool.emplace_back([&] {
                for (int i; (i = nextIndex++) < kFiles;) makeOne(dir, i);
            });
        for (std::thread& t : pool) t.join();
        QFile m(marker);
        _exit(m.open(QIODevice::WriteOnly) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct PassResult {
    double ms = 0;
    int made = 0;
    int bySource[5] = {};
    double progressiveMs = 0, baselineMs = 0;  // one-thread pass only
};

PassResult previews(const std::vector<FolderItem>& files, unsigned threads) {
    PassResult r;
    std::atomic<int> nextIndex{0}, made{0};
    std::atomic<int> bySource[5] = {};
    const double start = nowMs();
    auto work = [&] {
        for (int i; (i = nextIndex++) < int(files.size());) {
            const double t0 = threads == 1 ? nowMs() : 0;
            const Thumbnailer::Result res = Thumbnailer::MakePreview(files[size_t(i)], kPreview, kPreview, false);
            if (threads == 1) (specOf(i).progressive ? r.progressiveMs : r.baselineMs) += nowMs() - t0;
            if (!res.image.isNull()) ++made;
            ++bySource[int(res.source)];
        }
    };
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
    }
    r.ms = nowMs() - start;
    r.made = made;
    for (int k = 0; k < 5; ++k) r.bySource[k] = bySource[k];
    return r;
}

bool runVips(const QString& file, const QString& outDir) {
    const QByteArray in = file.toLocal8Bit(), out = (outDir + QStringLiteral("/%s.jpg")).toLocal8Bit();
    const char* argv[] = {"vipsthumbnail", in.constData(), "-s", "256", "-o", out.constData(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "vipsthumbnail", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double vipsPass(const std::vector<FolderItem>& files, unsigned processes, const QString& outDir, int* ok) {
    std::atomic<int> nextIndex{0}, good{0};
    const double start = nowMs();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < processes; ++t)
        pool.emplace_back([&] {
            for (int i; (i = nextIndex++) < int(files.size());)
                if (runVips(files[size_t(i)].NativePath(), outDir)) ++good;
        });
    for (std::thread& t : pool) t.join();
    *ok = good;
    return nowMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
    bool withVips = true;
    QString dir = QDir::tempPath() + QStringLiteral("/tavra-bench-thumbnails-v1");
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-vips") withVips = false;
        else dir = QString::fromLocal8Bit(argv[i]);
    }
    if (!ensureCorpus(dir)) {
        std::fprintf(stderr, "Could not make the corpus in %s\n", qPrintable(dir));
        return 1;
    }
    setenv("VIPS_CONCURRENCY", "1", 1);
    QCoreApplication app(argc, argv);

    std::vector<FolderItem> files;
    int64_t bytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        files.emplace_back(dir + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        bytes += files.back().Length();
        QFile f(files.back().NativePath());  // into the page cache
        if (f.open(QIODevice::ReadOnly)) while (!f.read(1 << 20).isEmpty()) {}
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    int progressive = 0;
    for (int i = 0; i < kFiles; ++i) progressive += specOf(i).progressive;
    std::printf("corpus: %d JPEGs, %d progressive, %.0f MB, in %s; %u cores\n", kFiles, progressive,
                double(bytes) / 1e6, qPrintable(dir), cores);
    const double baseMb = peakMb();

    previews(files, 1);  // warm-up: code paths, scratch buffers
    const double cpu0 = cpuMs(RUSAGE_SELF);
    const PassResult one = previews(files, 1);
    const double oneCpu = cpuMs(RUSAGE_SELF) - cpu0;
    const PassResult all = previews(files, cores);
    const double previewPeakMb = peakMb();

    int vipsOk1 = 0, vipsOkN = 0;
    const QString outDir = QDir::tempPath() + QStringLiteral("/tavra-bench-thumbnails-out");
    QDir().mkpath(outDir);
    const double childCpu0 = cpuMs(RUSAGE_CHILDREN);
    const double vips1 = withVips ? vipsPass(files, 1, outDir, &vipsOk1) : 0;
    const double vipsCpu = cpuMs(RUSAGE_CHILDREN) - childCpu0;
    const double vipsN = withVips ? vipsPass(files, cores, outDir, &vipsOkN) : 0;

    const double n = kFiles;
    std::printf("\nThumbnailer, one thread:   %8.1f ms  (%6.2f ms/file; baseline %.2f, progressive %.2f ms/file)\n", one.ms,
                one.ms / n, one.baselineMs / std::max(1, kFiles - progressive), one.progressiveMs / std::max(1, progressive));
    std::printf("Thumbnailer, %2u threads:   %8.1f ms  (%6.2f ms/file)\n", cores, all.ms, all.ms / n);
    std::printf("  previews made: %d / %d; sources: exif thumbnail %d, scaled %d, progressive DC-only %d, Qt reader %d\n",
                all.made, kFiles, all.bySource[int(Thumbnailer::Source::ExifThumbnail)],
                all.bySource[int(Thumbnailer::Source::JpegScaled)], all.bySource[int(Thumbnailer::Source::JpegDcOnly)],
                all.bySource[int(Thumbnailer::Source::ImageReader)]);
    std::printf("vipsthumbnail, 1 process at a time: %8.1f ms  (%6.2f ms/file, %d ok)\n", vips1, vips1 / n, vipsOk1);
    std::printf("vipsthumbnail, %2u processes:        %8.1f ms  (%6.2f ms/file, %d ok)\n", cores, vipsN, vipsN / n, vipsOkN);
    std::printf("CPU time per file (user + system; holds better than wall time on a busy machine): Thumbnailer %.2f ms, "
                "vipsthumbnail %.2f ms, ratio %.3f\n",
                oneCpu / n, vipsCpu / n, vipsCpu > 0 ? oneCpu / vipsCpu : 0.0);
    if (vipsOk1 == 0) {
        std::printf("\nvipsthumbnail did not run (install libvips-tools): no ratios.\n");
    } else {
        const double r1 = one.ms / vips1, rN = all.ms / vips1;
        std::printf("\nratio one thread / vips one thread:   %.3f  (target <= 0.60) %s\n", r1, r1 <= 0.6 ? "met" : "MISSED");
        std::printf("ratio %u threads / vips one thread:    %.3f  (target <= 0.12 on 8 cores) %s\n", cores, rN,
                    rN <= 0.12 ? "met" : "MISSED");
        std::printf("ratio %u threads / vips %u processes:  %.3f\n", cores, cores, all.ms / vipsN);
    }
    std::printf("peak memory (ru_maxrss): %.0f MB after the previews (%.0f MB before them; target < 300 MB); "
                "decode gate peak %.0f MB\n",
                previewPeakMb, baseMb, double(DecodeMemoryGate::Shared().PeakHeld()) / (1024.0 * 1024.0));
    return 0;
}
