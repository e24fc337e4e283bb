// The imaging module's figures against the tools a user would compare it with, in one run:
// - Header of 10,000 photos (the thumbnail corpus's 200 JPEGs, hard-linked 50 times each into one
//   folder) against `exiftool -fast2 -n -ImageSize -Orientation` over the same folder, one
//   process (target: at most 0.1x). exiftool is a benchmark-only dependency
//   (libimage-exiftool-perl); without it the comparison prints "skipped".
// - 256-pixel previews of WebP photos on one thread (Thumbnailer, libwebp's scaled decoding)
//   against one vipsthumbnail process over the same files with VIPS_CONCURRENCY=1 (target: at
//   most 1.0x; libvips-tools, else "skipped").
// - The resident size before, during and after a burst of previews of the progressive JPEGs on 6
//   threads, and once the idle workspaces are trimmed (Workspaces.h: a few seconds after).
// Usage: bench_imaging [corpus folder]  (default: the thumbnail benchmark's, made when missing)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <webp/encode.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/JpegThumbDecoder.h"
#include "imaging/Thumbnailer.h"
#include "imaging/Workspaces.h"
#include "thumbnail_corpus.h"

extern char** environ;

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

bool onPath(const char* tool) {
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray& dir : path.split(':'))
        if (!dir.isEmpty() && ::access((dir + '/' + tool).constData(), X_OK) == 0) return true;
    return false;
}

// Runs the tool with its arguments, its output to /dev/null; the wall time in ms, or -1.
double runTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = nowMs();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = nowMs() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The 10,000 names: hard links to the corpus's photos (a copy where links are refused).
std::vector<FolderItem> headerFolder(const QString& corpus, const QString& dir) {
    QDir().mkpath(dir);
    std::vector<FolderItem> files;
    for (int i = 0; i < 10000; ++i) {
        const QString name = dir + QStringLiteral("/h%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (!QFile::exists(name)) {
            const QString from = ThumbnailCorpus::FileName(corpus, i % ThumbnailCorpus::kFiles);
            if (::link(from.toLocal8Bit().constData(), name.toLocal8Bit().constData()) != 0) QFile::copy(from, name);
        }
        files.emplace_back(name);
    }
    return files;
}

// WebP photos from the corpus's pictures (24 of them, 2000 to 6000 pixels), made once.
std::vector<FolderItem> webpFolder(const QString& dir) {
    QDir().mkpath(dir);
    std::vector<FolderItem> files;
    for (int i = 0; i < 24; ++i) {
        const QString name = dir + QStringLiteral("/photo%1.webp").arg(i, 2, 10, QLatin1Char('0'));
        if (!QFile::exists(name)) {
            const ThumbnailCorpus::Spec s = ThumbnailCorpus::specOf(i * 7 + 1);
            const QImage image = ThumbnailCorpus::synthesize(s.width, s.height, uint32_t(i + 11))
                                     .convertToFormat(QImage::Format_RGB888);
            uint8_t* out = nullptr;
            const size_t size = WebPEncodeRGB(image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), 85, &out);
            QFile f(name + QStringLiteral(".part"));
            if (size > 0 && f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(out), qsizetype(size));
            f.close();
            WebPFree(out);
            QFile::rename(name + QStringLiteral(".part"), name);
        }
        files.emplace_back(name);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    QString corpus = QDir::tempPath() + QStringLiteral("/tavra-bench-thumbnails-v1");
    if (argc > 1) corpus = QString::fromLocal8Bit(argv[1]);
    if (!ThumbnailCorpus::Ensure(corpus)) {
        std::fprintf(stderr, "Could not make the corpus in %s\n", qPrintable(corpus));
        return 1;
    }
    setenv("VIPS_CONCURRENCY", "1", 1);
    QCoreApplication app(argc, argv);

    // ---- Header of 10,000 photos against exiftool.
    const QString headerDir = QDir::tempPath() + QStringLiteral("/tavra-bench-imaging-headers-v1");
    const std::vector<FolderItem> photos = headerFolder(corpus, headerDir);
    int ok = 0;
    for (const FolderItem& f : photos) ok += Imaging::Header(f, DecodeLimits{}).status == Imaging::Status::Ok;  // warm
    const double h0 = nowMs();
    int64_t checksum = 0;
    for (const FolderItem& f : photos) {
        const Imaging::HeaderInfo h = Imaging::Header(f, DecodeLimits{});
        checksum += h.size.width() + h.orientation;
    }
    const double headerMs = nowMs() - h0;
    std::printf("Header of %zu photos (%d read): %.1f ms (%.1f us a file; checksum %lld)\n", photos.size(), ok, headerMs,
                headerMs * 1000 / double(photos.size()), (long long)checksum);
    if (onPath("exiftool")) {
        const double exifMs = runTool({"exiftool", "-fast2", "-n", "-ImageSize", "-Orientation", headerDir.toStdString()});
        if (exifMs < 0) std::printf("exiftool: FAILED\n");
        else
            std::printf("exiftool -fast2 -n -ImageSize -Orientation, one process: %.1f ms; Header / exiftool: %.3f "
                        "(target <= 0.10)\n", exifMs, headerMs / exifMs);
    } else {
        std::printf("exiftool: skipped (not installed: libimage-exiftool-perl)\n");
    }

    // ---- WebP previews on one thread against one vipsthumbnail process.
    const QString webpDir = QDir::tempPath() + QStringLiteral("/tavra-bench-imaging-webp-v1");
    const std::vector<FolderItem> webps = webpFolder(webpDir);
    for (const FolderItem& f : webps) (void)Thumbnailer::Preview(f, 256, 256, false);  // page cache, code
    int made = 0;
    const double w0 = nowMs();
    for (const FolderItem& f : webps) made += !Thumbnailer::Preview(f, 256, 256, false).isNull();
    const double webpMs = nowMs() - w0;
    std::printf("\nWebP previews (256 px) of %zu files on one thread: %.1f ms (%.2f ms a file, %d made)\n", webps.size(),
                webpMs, webpMs / double(webps.size()), made);
    if (onPath("vipsthumbnail")) {
        const QString out = QDir::tempPath() + QStringLiteral("/tavra-bench-imaging-vips");
        QDir().mkpath(out);
        std::vector<std::string> args = {"vipsthumbnail"};
        for (const FolderItem& f : webps) args.push_back(f.NativePath().toStdString());
        for (const char* a : {"-s", "256", "-o"}) args.push_back(a);
        args.push_back((out + QStringLiteral("/%s.jpg")).toStdString());
        const double vipsMs = runTool(args);
        if (vipsMs < 0) std::printf("vipsthumbnail: FAILED\n");
        else
            std::printf("vipsthumbnail, one process: %.1f ms (%.2f ms a file); previews / vipsthumbnail: %.2f "
                        "(target <= 1.0)\n", vipsMs, vipsMs / double(webps.size()), webpMs / vipsMs);
    } else {
        std::printf("vipsthumbnail: skipped (not installed: libvips-tools)\n");
    }

    // ---- Resident size around a burst of progressive previews on 6 threads.
    std::vector<FolderItem> progressive;
    for (int i = 0; i < ThumbnailCorpus::kFiles; ++i) {
        const FolderItem f(ThumbnailCorpus::FileName(corpus, i));
        if (Imaging::Header(f, DecodeLimits{}).progressive) progressive.push_back(f);
    }
    Workspaces::TrimTo(1);
    const double before = residentMb();
    std::atomic<double> peak{before};
    std::atomic<bool> running{true};
    std::thread sampler([&] {
        while (running) {
            const double now = residentMb();
            double seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    // Full previews of progressive files (the 1/8 DC road needs no arena): a box they fill at 1/2.
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < progressive.size();) (void)Thumbnailer::Preview(progressive[i], 1600, 1600, false);
        });
    for (std::thread& t : workers) t.join();
    const double after = residentMb();
    Workspaces::StartTrimming();
    // The trimming thread looks once a second; the idle time is Workspaces::kIdleMicros.
    std::this_thread::sleep_for(std::chrono::milliseconds(Workspaces::kIdleMicros / 1000 + 1500));
    running = false;
    sampler.join();
    const double trimmed = residentMb();
    std::printf("\nResident, %zu progressive JPEGs on 6 threads (1600-px previews): before %.0f MB, during (peak) %.0f MB, "
                "after %.0f MB, %.1f s idle later %.0f MB\n",
                progressive.size(), before, peak.load(), after, double(Workspaces::kIdleMicros) / 1e6 + 1.5, trimmed);
    return 0;
}
