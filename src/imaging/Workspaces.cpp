/*
 * Shrinks the decode pools once nothing has used them for a while. NoteUse stamps the time and
 * re-arms the trim; a detached thread calls TrimIfIdle about every second, which asks the pools to
 * keep one entry after kIdleMicros without use, once per idle period.
 */
#include "imaging/Workspaces.h"

#include <malloc.h>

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
// Starts true because before the first use there is nothing to trim.
std::atomic<bool> g_trimmed{true};
std::once_flag g_trimmerStarted;

void WorkspacesTrimmer() {
    // Never ends: the pools live as long as the process.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        TrimIfIdle();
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
    std::call_once(g_trimmerStarted, [] { std::thread(WorkspacesTrimmer).detach(); });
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
