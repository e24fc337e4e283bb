#include "imaging/Workspaces.h"

#include <malloc.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/Clock.h"
#include "imaging/CoefficientArena.h"
#include "imaging/PixelPool.h"
#include "imaging/PreviewScratch.h"

namespace Workspaces {
namespace {

std::atomic<int64_t> g_lastUse{0};
std::atomic<bool> g_trimmed{true};

// The trimming thread. A thread of its own rather than a pool job: it sleeps between its looks,
// which would hold a pool thread the decoders share. It ends with the application (StopTrimming,
// a post routine of Qt's application object) or when the program calls StopTrimming.
struct Trimmer {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;  // guarded by mutex
    bool stop = false;     // guarded by mutex
    std::thread thread;
};

Trimmer& TheTrimmer() {
    // Never destroyed: StopTrimming may run while static objects go.
    static auto* trimmer = new Trimmer;
    return *trimmer;
}

void WorkspacesTrimmer() {
    Trimmer& t = TheTrimmer();
    std::unique_lock lock(t.mutex);
    while (!t.changed.wait_for(lock, std::chrono::seconds(1), [&t] { return t.stop; })) {
        lock.unlock();
        TrimIfIdle();
        lock.lock();
    }
}

}  // namespace

void NoteUse() {
    // The time is stored before the flag is cleared with release, so a trimmer that sees the
    // cleared flag also sees this time or a later one.
    g_lastUse.store(Clock::Current().Microseconds(), std::memory_order_relaxed);
    g_trimmed.store(false, std::memory_order_release);
}

void StartTrimming() {
    Trimmer& t = TheTrimmer();
    {
        const std::lock_guard lock(t.mutex);
        if (t.started) return;
        t.started = true;
        t.stop = false;
        t.thread = std::thread(WorkspacesTrimmer);
    }
    // Ends it as the application ends (before the static objects go), when there is one.
    if (QCoreApplication::instance()) qAddPostRoutine(StopTrimming);
}

void StopTrimming() {
    Trimmer& t = TheTrimmer();
    std::thread thread;
    {
        const std::lock_guard lock(t.mutex);
        if (!t.started) return;
        t.started = false;
        t.stop = true;
        thread = std::move(t.thread);
    }
    t.changed.notify_all();
    thread.join();
}

bool Trimming() {
    const std::lock_guard lock(TheTrimmer().mutex);
    return TheTrimmer().started;
}

bool TrimIfIdle() {
    if (g_trimmed.load(std::memory_order_acquire)) return false;
    const int64_t last = g_lastUse.load(std::memory_order_relaxed);
    if (Clock::Current().Microseconds() - last < kIdleMicros) return false;
    // Of several threads getting here together, the exchange lets one trim.
    if (g_trimmed.exchange(true)) return false;
    TrimTo(1);
    return true;
}

void TrimTo(size_t keep) {
    CoefficientArena::TrimPool(keep);
    PreviewScratch::TrimPool(keep);
    PixelPool::TrimTo(int(keep));
    ByteScratch::TrimTo(keep);
    LargeScratch::TrimTo(keep);
    // What the freed vectors leave in the allocator's heaps goes back to the system too.
    malloc_trim(0);
}

Kept Count() {
    Kept k;
    k.arenas = CoefficientArena::PooledCount();
    k.previewSets = PreviewScratch::PooledCount();
    k.pixelBuffers = PixelPool::FreeCount();
    k.byteScratch = ByteScratch::KeptCount();
    k.largeScratch = LargeScratch::KeptCount();
    return k;
}

}  // namespace Workspaces
