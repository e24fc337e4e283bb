// Thumbnail speed: the 200 photos of thumbnail_corpus.h, previews at 256 pixels through
// Thumbnailer on one thread, on two and on every core (several passes), against vipsthumbnail
// (VIPS_CONCURRENCY=1) on the same files in the same run: one process over all the files, and as
// many processes as there are cores, each over its share. Baseline and progressive files are told
// apart by the files' own frame headers (SOF2), not by how the corpus was meant to be made.
//
// For each pass: milliseconds per file, the time of one call for baseline and for progressive
// files (wall clock and the calling thread's CPU time), the minor page faults and system time of
// the process, and its resident memory afterwards. Targets: every core at most 0.1 x
// vipsthumbnail's one-process time; a progressive file no slower per call on every core than on
// one thread; resident memory flat from pass to pass.
//
// The corpus is kept in $TMPDIR/tavra-bench-thumbnails-v1.
// Usage: bench_thumbnails [--no-vips] [--passes N] [--threads N] [corpus folder]
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/FolderItem.h"
#include "imaging/Thumbnailer.h"
#include "imaging/DecodeMemoryGate.h"
#include "imaging/JpegThumbDecoder.h"
#include "thumbnail_corpus.h"

// Handed to posix_spawnp, so the VIPS_CONCURRENCY value main sets reaches the child processes.
extern char** environ;

namespace {

// Bounding box for both sides; it must stay equal to the "-s" argument in runVips, or the two
// programs are no longer doing the same job.
constexpr int kPreview = 256;
using ThumbnailCorpus::kFiles;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the calling thread only. Where a call's wall time is well above it, the thread was
// waiting or not scheduled.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Running totals as the kernel keeps them, so callers subtract two snapshots to get the cost of
// one pass.
struct Usage {
    double userMs = 0, sysMs = 0;
    long minorFaults = 0;
};

// RUSAGE_SELF covers all threads of this process; RUSAGE_CHILDREN covers only children that have
// ended and been waited for. Seconds and microseconds become milliseconds: 2 s and 500000 us give
// 2500.
Usage usageOf(int who) {
    rusage u{};
    getrusage(who, &u);
    return {u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3, u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3,
            u.ru_minflt};
}

// The second field of statm is the resident size in pages: 25600 pages of 4096 bytes are 100 MB.
// Gives 0 when the file cannot be opened or parsed.
double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Linux reports ru_maxrss in kilobytes. It is a high-water mark for the whole process, so it does
// not fall between passes.
double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Per-call times of one kind of file.
struct CallTimes {
    double wallMs = 0, cpuMs = 0;
    int calls = 0;
    // The averages give 0 instead of dividing by zero when a pass saw no file of this kind.
    double Wall() const { return calls ? wallMs / calls : 0; }
    double Cpu() const { return calls ? cpuMs / calls : 0; }
};

// Serves both as one worker's tally and as the whole pass; a worker fills only the counts and call
// times. bySource is indexed by the value of Thumbnailer::Source, so those values must stay below
// 5.
struct PassResult {
    unsigned threads = 0;
    double ms = 0;
    int made = 0;
    int bySource[5] = {};
    CallTimes baseline, progressive;
    long minorFaults = 0;
    double sysMs = 0;
    double rssMb = 0;
};

// Runs every file once, with the workers drawing indices from a shared counter, so a slow file
// does not hold up the rest. progressive must run parallel to files, with one entry per file.
PassResult previews(const std::vector<FolderItem>& files, const std::vector<bool>& progressive, unsigned threads) {
    PassResult r;
    r.threads = threads;
    std::atomic<int> nextIndex{0};
    std::mutex merge;
    const Usage before = usageOf(RUSAGE_SELF);
    const double start = nowMs();
    auto work = [&] {
        // Each worker adds up privately and takes the lock once at the end, which keeps lock
        // waiting out of the per-call times.
        PassResult mine;
        for (int i; (i = nextIndex++) < int(files.size());) {
            const double wall0 = nowMs(), cpu0 = threadCpuMs();
            const Thumbnailer::Result res = Thumbnailer::MakePreview(files[size_t(i)], kPreview, kPreview, false);
            // The kind comes from the file's header as main read it, not from the way the preview
            // was made.
            CallTimes& t = progressive[size_t(i)] ? mine.progressive : mine.baseline;
            t.wallMs += nowMs() - wall0;
            t.cpuMs += threadCpuMs() - cpu0;
            ++t.calls;
            if (!res.image.isNull()) ++mine.made;
            // Counted for failed previews too, so the slots add up to the number of calls while
            // made may be lower.
            ++mine.bySource[int(res.source)];
        }
        std::lock_guard<std::mutex> lock(merge);
        for (auto [to, from] : {std::pair{&r.baseline, &mine.baseline}, std::pair{&r.progressive, &mine.progressive}}) {
            to->wallMs += from->wallMs;
            to->cpuMs += from->cpuMs;
            to->calls += from->calls;
        }
        r.made += mine.made;
        for (int k = 0; k < 5; ++k) r.bySource[k] += mine.bySource[k];
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    // Taken after the joins, so the pass lasts until its slowest worker has finished and merged.
    r.ms = nowMs() - start;
    const Usage after = usageOf(RUSAGE_SELF);
    r.minorFaults = after.minorFaults - before.minorFaults;
    r.sysMs = after.sysMs - before.sysMs;
    // Read with the workers gone, so it shows what the process keeps between passes rather than
    // its working peak.
    r.rssMb = residentMb();
    return r;
}

// vipsthumbnail over the files (one process); true when it ran and succeeded.
bool runVips(const std::vector<QByteArray>& paths, const QString& outDir) {
    // vipsthumbnail replaces %s with the input's base name, so processes sharing the folder write
    // different files.
    const QByteArray out = (outDir + QStringLiteral("/%s.jpg")).toLocal8Bit();
    // These are bare pointers into paths and out, which must both stay alive until the spawn; the
    // list has to end with a null pointer.
    std::vector<const char*> argv = {"vipsthumbnail"};
    for (const QByteArray& p : paths) argv.push_back(p.constData());
    for (const char* a : {"-s", "256", "-o"}) argv.push_back(a);
    argv.push_back(out.constData());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH and returns an error number, so a missing program normally ends here as false.
    if (posix_spawnp(&pid, "vipsthumbnail", nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) return false;
    int status = 0;
    // Waits for this exact child, since several threads may be waiting at once. The wait also adds
    // the child's CPU time to RUSAGE_CHILDREN, which main reads.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `processes` vipsthumbnail processes at once, each over every processes-th file.
double vipsPass(const std::vector<FolderItem>& files, unsigned processes, const QString& outDir, bool* ok) {
    std::atomic<bool> good{true};
    const double start = nowMs();
    std::vector<std::thread> pool;
    for (unsigned p = 0; p < processes; ++p)
        pool.emplace_back([&, p] {
            std::vector<QByteArray> share;
            // Strides through the list: with 4 processes, process 1 takes files 1, 5, 9 and so on
            // up to 197, 50 in all.
            for (size_t i = p; i < files.size(); i += processes) share.push_back(files[i].NativePathBytes());
            // Only ever changed to false, so one failed process marks the whole pass whatever
            // order they finish in.
            if (!runVips(share, outDir)) good = false;
        });
    for (std::thread& t : pool) t.join();
    *ok = good;
    // Returned even after a failure; the caller must look at ok before using it. It includes
    // process start-up.
    return nowMs() - start;
}

// The column widths match the two heading lines printed in main; change them together. The ms/file
// figure divides the pass's wall time, so it shrinks with more threads while the per-call columns
// need not.
void printPass(const char* name, const PassResult& p) {
    std::printf("%-16s %3u  %7.2f  %6.1f %6.1f   %6.1f %6.1f   %8ld %7.2f  %6.0f\n", name, p.threads, p.ms / kFiles,
                p.baseline.Wall(), p.baseline.Cpu(), p.progressive.Wall(), p.progressive.Cpu(), p.minorFaults,
                p.sysMs / 1e3, p.rssMb);
}

// Sorts its own copy, leaving the caller's pass order alone. An even count takes the upper middle
// value: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool withVips = true;
    int passes = 3;
    // hardware_concurrency may return 0 when the count is unknown, and a pass with no workers
    // would preview nothing.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    QString dir = QDir::tempPath() + QStringLiteral("/tavra-bench-thumbnails-v1");
    // An option that takes a value also consumes the next argument; whatever matches no option
    // becomes the corpus folder.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--no-vips") withVips = false;
        else if (a == "--passes" && i + 1 < argc) passes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--threads" && i + 1 < argc) cores = unsigned(std::max(1, std::atoi(argv[++i])));
        else dir = QString::fromLocal8Bit(argv[i]);
    }
    // Ensure may fork, and a forked child has only the calling thread, so this comes before the
    // worker threads and the application object exist.
    if (!ThumbnailCorpus::Ensure(dir)) {
        std::fprintf(stderr, "Could not make the corpus in %s\n", qPrintable(dir));
        return 1;
    }
    // The last argument replaces a value already in the environment. Set before any thread starts,
    // because changing the environment is not thread-safe.
    setenv("VIPS_CONCURRENCY", "1", 1);
    QCoreApplication app(argc, argv);

    std::vector<FolderItem> files;
    std::vector<bool> progressive;
    int64_t bytes = 0;
    int progressiveCount = 0;
    for (int i = 0; i < kFiles; ++i) {
        files.emplace_back(ThumbnailCorpus::FileName(dir, i));
        QFile f(files.back().NativePath());  // also brings it into the page cache
        const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        bytes += data.size();
        JpegThumbDecoder::Header h;
        // A file whose header cannot be read counts as baseline.
        const bool p = JpegThumbDecoder::ReadHeader(reinterpret_cast<const uint8_t*>(data.constData()),
                                                    size_t(data.size()), &h) && h.progressive;
        progressive.push_back(p);
        progressiveCount += p;
    }
    std::printf("corpus: %d JPEGs, %d progressive (SOF2 in the files), %.0f MB, in %s; %u threads for all cores\n",
                kFiles, progressiveCount, double(bytes) / 1e6, qPrintable(dir), cores);
    const double baseMb = residentMb();

    previews(files, progressive, 1);  // warm-up: code paths, page cache, per-thread buffers
    std::vector<std::pair<const char*, PassResult>> runs;
    runs.emplace_back("one thread", previews(files, progressive, 1));
    runs.emplace_back("two threads", previews(files, progressive, 2));
    // Holds the all-cores passes alone, for the medians and memory growth; runs holds every row of
    // the table.
    std::vector<PassResult> all;
    for (int p = 0; p < passes; ++p) {
        all.push_back(previews(files, progressive, cores));
        runs.emplace_back(p == 0 ? "all cores" : "  again", all.back());
    }
    // Refers into runs, so nothing may be appended to that vector from here on: a reallocation
    // would leave it dangling.
    const PassResult& one = runs.front().second;

    std::printf("\n%-16s %3s  %7s  %13s   %13s   %8s %7s  %6s\n", "Thumbnailer", "thr", "ms/file", "baseline call",
                "progr. call", "minflt", "sys s", "RSS MB");
    std::printf("%-16s %3s  %7s  %6s %6s   %6s %6s\n", "", "", "", "wall", "cpu", "wall", "cpu");
    for (const auto& [name, pass] : runs) printPass(name, pass);
    std::printf("resident before the previews: %.0f MB; peak (ru_maxrss) %.0f MB; decode gate peak %.0f MB\n", baseMb,
                peakMb(), double(DecodeMemoryGate::Shared().PeakHeld()) / (1024.0 * 1024.0));
    // Source counts come from the last all-cores pass only, not from a sum over the passes.
    const PassResult& last = all.back();
    std::printf("previews made: %d / %d; sources: exif thumbnail %d, scaled %d, progressive DC-only %d, Qt reader %d\n",
                last.made, kFiles, last.bySource[int(Thumbnailer::Source::ExifThumbnail)],
                last.bySource[int(Thumbnailer::Source::JpegScaled)], last.bySource[int(Thumbnailer::Source::JpegDcOnly)],
                last.bySource[int(Thumbnailer::Source::ImageReader)]);

    std::vector<double> allMs, allProgressive;
    for (const PassResult& p : all) {
        allMs.push_back(p.ms);
        allProgressive.push_back(p.progressive.Wall());
    }
    const double allMedian = median(allMs), progressiveMedian = median(allProgressive);
    // With one pass, first and last are the same and the growth is 0. A negative value means
    // memory shrank and also meets the target.
    const double rssGrowth = last.rssMb - all.front().rssMb;

    bool vipsOk1 = false, vipsOkN = false;
    double vips1 = 0, vipsN = 0, vipsCpu = 0;
    if (withVips) {
        const QString outDir = QDir::tempPath() + QStringLiteral("/tavra-bench-thumbnails-out");
        QDir().mkpath(outDir);
        // The child total already includes the process that synthesized the corpus, if one ran, so
        // only the difference between the snapshots belongs to vipsthumbnail.
        const Usage child0 = usageOf(RUSAGE_CHILDREN);
        vips1 = vipsPass(files, 1, outDir, &vipsOk1);
        const Usage child1 = usageOf(RUSAGE_CHILDREN);
        vipsCpu = child1.userMs + child1.sysMs - child0.userMs - child0.sysMs;
        vipsN = vipsPass(files, cores, outDir, &vipsOkN);
        std::printf("\nvipsthumbnail, one process:  %8.1f ms  (%6.2f ms/file, CPU %.2f ms/file)%s\n", vips1, vips1 / kFiles,
                    vipsCpu / kFiles, vipsOk1 ? "" : "  FAILED");
        std::printf("vipsthumbnail, %2u processes: %8.1f ms  (%6.2f ms/file)%s\n", cores, vipsN, vipsN / kFiles,
                    vipsOkN ? "" : "  FAILED");
    }
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("\n");
    if (withVips && vipsOk1) {
        // Wall time against wall time: 600 ms on all cores against 8000 ms gives 0.075, which
        // meets the target.
        const double rN = allMedian / vips1;
        std::printf("all cores (median of %d passes) / vipsthumbnail one process: %.3f  (target <= 0.10) %s\n",
                    int(all.size()), rN, verdict(rN <= 0.10));
        // Our side sums the CPU time of the preview calls, while the other side is the whole
        // process including start-up. The floor of 1 ms avoids a division by zero.
        std::printf("one thread / vipsthumbnail one process: %.3f; one thread's CPU / vipsthumbnail's CPU: %.3f\n",
                    one.ms / vips1, (one.baseline.cpuMs + one.progressive.cpuMs) / std::max(1.0, vipsCpu));
        if (vipsOkN) std::printf("all cores / vipsthumbnail on %u processes: %.3f\n", cores, allMedian / vipsN);
    } else {
        // Reached after --no-vips as well as after a failed one-process run.
        std::printf("vipsthumbnail did not run (scripts/bench-thumbnails.sh installs libvips-tools): no ratios.\n");
    }
    // The tiny floor only guards the printed ratio; without progressive files both sides are 0 and
    // the target counts as met.
    std::printf("progressive call, all cores (median) / one thread: %.2f  (target <= 1) %s\n",
                progressiveMedian / std::max(1e-9, one.progressive.Wall()), verdict(progressiveMedian <= one.progressive.Wall()));
    std::printf("resident memory from the first all-cores pass to the last: %+.0f MB  (target: flat, within 16 MB) %s\n",
                rssGrowth, verdict(rssGrowth <= 16));
    // The verdicts are only printed and do not change the exit status; 1 is returned above when
    // the corpus could not be made.
    return 0;
}
