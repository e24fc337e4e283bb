// Thumbex's background thumbnail call against the preview maker it runs, in the same run:
// - a 24-megapixel baseline and a progressive JPEG at 256 pixels: the plug-in call at most 1.1x
//   Thumbnailer::Preview of the same file plus 1 ms, with the yields it made (about one per
//   10 ms of waiting) and the waiting thread's CPU time (at most 5 % of the call's wall time);
// - 8 host threads calling at once over 200 files, against the preview maker on 8 threads.
// Build/bench/bench_thumbex [rounds]; exit status 2 when a target is missed.
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include "BenchPictures.h"
#include "BenchTargets.h"
#include "framework/FolderItem.h"
#include "framework/PluginHost.h"
#include "imaging/Thumbnailer.h"
#include "platform/CFTypes.h"
#include "platform/CGImage.h"
#include "platform/OSLib.h"

namespace {

using MethodFn = void* (*)(void* url, int32_t maxThumbnailSize);
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Counts only the calling thread's CPU time, so work a call hands to other threads is left out.
// Readings mean something only as differences taken on the same thread.
double ThreadCpuMs() {
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Atomic because the yield callback stays installed while eight threads call the plug-in; the
// single-call rounds set it back to zero before each plug-in call.
std::atomic<int> g_yields{0};

// Releases the URL as soon as the method returns and the image once it is known to be non-null, so
// repeated rounds do not pile up pictures. False means the method gave no image.
bool CallPlugin(MethodFn method, const FolderItem& file, int size) {
    CFURL* url = CFURLCreateFromFolderItem(file);
    auto* image = static_cast<CGImage*>(method(url, size));
    OSLib::CFRelease(url);
    if (!image) return false;
    OSLib::CFRelease(image);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi turns text that is not a number into 0, which is raised to 1, so the medians below have
    // at least one sample.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    // Found relative to the executable rather than the working directory, then copied, so the host
    // is pointed at a folder that holds this one library.
    const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/../plugin/libThumbex.so");
    QDir().mkpath(dir.filePath(QStringLiteral("plugins")));
    if (!QFile::copy(library, dir.filePath(QStringLiteral("plugins/libThumbex.so")))) {
        std::fprintf(stderr, "no %s\n", qPrintable(library));
        return 1;
    }
    PluginHost host(dir.filePath(QStringLiteral("plugins")));
    if (!host.Load(QStringLiteral("libThumbex.so"))) return 1;
    // The cast must agree with the plug-in's real signature, a URL pointer and a 32-bit size; the
    // compiler cannot check it.
    auto method = reinterpret_cast<MethodFn>(host.FindMethod("bgQLThumbnailImageCreate")->function);
    PluginHost::SetYield([] {
        // Relaxed order is enough: this is a bare count, and no other data is published through
        // it.
        g_yields.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::yield();
    });

    // The photos.
    const QImage photo = bench::PhotoLikePicture(6000, 4000)->Image();
    struct Photo {
        const char* what;
        FolderItem file;
    };
    std::vector<Photo> photos;
    for (const bool progressive : {false, true}) {
        const QString path = dir.filePath(progressive ? QStringLiteral("progressive.jpg") : QStringLiteral("baseline.jpg"));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(progressive);
        if (!writer.write(photo)) return 1;
        photos.push_back({progressive ? "progressive" : "baseline", FolderItem(path)});
    }

    std::printf("Thumbex call against Thumbnailer::Preview, 24 MP JPEG at 256 px, median of %d alternating rounds\n", rounds);
    for (const Photo& p : photos) {
        std::vector<double> plugin, direct, cpuShare, yieldsPer10Ms;
        // Each round times both calls back to back, so a change in machine speed during the run
        // touches both medians.
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            const QImage preview = Thumbnailer::Preview(p.file, 256, 256, false);
            direct.push_back(Ms(Clock::now() - t0));
            // Stop rather than record a failed preview, whose time would say nothing about
            // decoding.
            if (preview.isNull()) return 1;
            // Cleared after the direct preview, so the count covers the plug-in call alone.
            g_yields = 0;
            // The CPU reading starts before the wall clock and ends after it, so the share can
            // come out slightly too high but not too low through the order of readings.
            const double cpu0 = ThreadCpuMs();
            t0 = Clock::now();
            if (!CallPlugin(method, p.file, 256)) return 1;
            const double wall = Ms(Clock::now() - t0);
            plugin.push_back(wall);
            cpuShare.push_back((ThreadCpuMs() - cpu0) / wall);
            // Yields divided by the number of 10 ms spans: 5 yields in a 50 ms call give 5 / 5 =
            // 1.
            yieldsPer10Ms.push_back(g_yields.load() / (wall / 10.0));
        }
        // A preview median of 40 ms allows the plug-in 1.1 * 40 + 1 = 45 ms; the fixed millisecond
        // matters most when previews are quick.
        const double mp = bench::Median(plugin), md = bench::Median(direct);
        const double share = bench::Median(cpuShare);
        std::printf("  %-12s plug-in %7.1f ms  preview %7.1f ms  ratio %.2f  (target <= 1.1x + 1 ms: %s)\n", p.what, mp,
                    md, mp / md, bench::Verdict(mp <= 1.1 * md + 1.0));
        std::printf("  %-12s yields per 10 ms of waiting %.2f; waiting thread CPU %.1f %% of wall (target <= 5 %%: %s)\n",
                    p.what, bench::Median(yieldsPer10Ms), share * 100.0, bench::Verdict(share <= 0.05));
    }

    // 200 files, 8 host threads.
    const QImage smaller = bench::PhotoLikePicture(3000, 2000)->Image();
    const QString first = dir.filePath(QStringLiteral("f000.jpg"));
    if (!smaller.save(first, "jpeg", 90)) return 1;
    std::vector<FolderItem> files{FolderItem(first)};
    // One encoded picture copied under 199 further names, f001.jpg to f199.jpg, so each file has
    // the same decoding cost and the order in which threads take them does not matter.
    for (int i = 1; i < 200; ++i) {
        const QString path = dir.filePath(QStringLiteral("f%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::copy(first, path)) return 1;
        files.emplace_back(path);
    }
    // Returns successes per second and the number of successes. The time includes starting and
    // joining the threads, and a failed file lowers the rate: 200 made in 0.5 s is 400 files/s.
    auto run8 = [&files](const std::function<bool(const FolderItem&)>& make) {
        std::atomic<int> next{0}, made{0};
        const auto t0 = Clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                // fetch_add gives each index to exactly one thread. A thread stops at its first
                // index past the end, so the counter finishes at 208 for 200 files.
                for (int i; (i = next.fetch_add(1)) < int(files.size());)
                    if (make(files[size_t(i)])) made.fetch_add(1);
            });
        for (std::thread& thread : threads) thread.join();
        const double seconds = Ms(Clock::now() - t0) / 1000.0;
        return std::make_pair(made.load() / seconds, made.load());
    };
    std::vector<double> pluginRate, directRate;
    // Half the rounds, as each one covers all the files twice: 7 gives 3, and 1 gives 0, which is
    // raised to 1.
    for (int r = 0; r < std::max(1, rounds / 2); ++r) {
        directRate.push_back(run8([](const FolderItem& f) { return !Thumbnailer::Preview(f, 256, 256, false).isNull(); }).first);
        pluginRate.push_back(run8([method](const FolderItem& f) { return CallPlugin(method, f, 256); }).first);
    }
    std::printf("8 host threads over 200 files (6 MP JPEG, 256 px): plug-in %.0f files/s, preview maker %.0f files/s (%.2fx)\n",
                bench::Median(pluginRate), bench::Median(directRate), bench::Median(pluginRate) / bench::Median(directRate));
    return bench::TargetsExitCode();
}
