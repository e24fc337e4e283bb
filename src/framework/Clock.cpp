/*
 * Keeps the process-wide clock pointer in one atomic, where the release store and acquire load let
 * readers see an installed clock fully built.
 */
#include "framework/Clock.h"

#include <ctime>

namespace {
RealClock g_realClock;
std::atomic<Clock*> g_clock{&g_realClock};
}  // namespace

Clock& Clock::Current() { return *g_clock.load(std::memory_order_acquire); }

void Clock::Install(Clock* clock) { g_clock.store(clock ? clock : &g_realClock, std::memory_order_release); }

int64_t RealClock::Microseconds() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}
