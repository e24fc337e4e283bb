#include "picedit/PicEditBands.h"

#include <sched.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/ParallelJobs.h"

namespace PicEditBands {
namespace {

// Below this many pixels a run stays on the calling thread: waking the pool costs tens of
// microseconds, more than such a picture's work (the dialogs' previews, icons).
constexpr int64_t kPixelsWorthSharing = 64 * 1024;
// Bands per thread: enough that a thread slowed by other work on its core only takes fewer.
constexpr int32_t kBandsPerThread = 4;

// One run, shared by the threads that work on it. The work, the cancel flag and the progress live
// on the caller's stack: a thread touches them only while it runs a band, and the caller waits for
// every band, so they outlive every use.
struct RunState {
    int32_t rows = 0;
    int32_t granule = 1;
    int32_t bandRows = 1;
    int32_t bandCount = 0;
    const std::function<void(int32_t, int32_t)>* work = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    const Progress* progress = nullptr;

    std::atomic<bool> stop{false};
    std::atomic<int64_t> rowsDone{0};
    std::atomic<int32_t> reported{-1};
    std::mutex reportMutex;
};

void Report(RunState& s, int32_t rowsJustDone) {
    const int64_t done = s.rowsDone.fetch_add(rowsJustDone, std::memory_order_relaxed) + rowsJustDone;
    if (!s.progress->report) return;
    const int32_t span = s.progress->to - s.progress->from;
    const int32_t percent = s.progress->from + int32_t(int64_t(span) * done / s.rows);
    if (percent <= s.reported.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(s.reportMutex);
    if (percent <= s.reported.load(std::memory_order_relaxed)) return;
    s.reported.store(percent, std::memory_order_relaxed);
    s.progress->report(percent);
}

bool Stopped(RunState& s) {
    if (s.stop.load(std::memory_order_relaxed)) return true;
    if (s.cancel && s.cancel->load(std::memory_order_relaxed)) {
        s.stop.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// Runs one band; a failure stops the other bands and goes on to the caller.
void Work(RunState& s, int32_t band) {
    try {
        const int32_t first = band * s.bandRows;
        const int32_t end = std::min(s.rows, first + s.bandRows);
        for (int32_t y = first; y < end && !Stopped(s); y += s.granule) {
            const int32_t pieceEnd = std::min(end, y + s.granule);
            (*s.work)(y, pieceEnd);
            Report(s, pieceEnd - y);
        }
    } catch (...) {
        s.stop.store(true);
        throw;
    }
}

}  // namespace

int32_t ThreadCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int32_t(std::max(1u, std::thread::hardware_concurrency()));
}

bool Run(int32_t rows, int32_t granule, int64_t pixelsPerRow, const std::function<void(int32_t, int32_t)>& work,
         const std::atomic<bool>* cancel, const Progress& progress) {
    if (rows <= 0) return true;
    auto state = std::make_shared<RunState>();
    RunState& s = *state;
    s.rows = rows;
    s.granule = std::max(1, granule);
    s.work = &work;
    s.cancel = cancel;
    s.progress = &progress;
    s.reported.store(progress.from);  // a pass reports only what it adds

    const int32_t threads = int64_t(rows) * std::max<int64_t>(1, pixelsPerRow) < kPixelsWorthSharing ? 1 : ThreadCount();
    const int32_t pieces = (rows + s.granule - 1) / s.granule;
    const int32_t wanted = threads == 1 ? 1 : std::min(pieces, threads * kBandsPerThread);
    const int32_t piecesPerBand = (pieces + wanted - 1) / wanted;
    s.bandRows = piecesPerBand * s.granule;
    s.bandCount = (rows + s.bandRows - 1) / s.bandRows;

    const int32_t helpers = std::min(threads - 1, s.bandCount - 1);
    ParallelJobs::RunShared(s.bandCount, helpers, [state](int band) { Work(*state, band); });
    return s.rowsDone.load() == rows;
}

}  // namespace PicEditBands
