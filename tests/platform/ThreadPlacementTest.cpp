// A thread leaving its maker's processor: it runs elsewhere once moved, and keeps every processor
// it was allowed; where no other processor is allowed it stays and says so.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ThreadPlacement.h"

namespace {

// Reads the calling thread's own set (pid 0), so inside a body run by OnThreadAllowed it gives
// that new thread's processors, not the test thread's.
cpu_set_t Allowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}

// Runs `body` on a new thread allowed only `cpus`.
template <typename Body>
void OnThreadAllowed(const cpu_set_t& cpus, Body body) {
    // The new thread narrows its own set, so the test thread keeps its processors. A failed
    // assertion returns from this lambda only and skips the body; the join keeps the captured
    // references valid.
    std::thread thread([&] {
        ASSERT_EQ(::sched_setaffinity(0, sizeof cpus, &cpus), 0);
        body();
    });
    thread.join();
}

TEST(ThreadPlacementTest, LeavesTheProcessorAndKeepsItsAllowedSet) {
    const cpu_set_t allowed = Allowed();
    int first = -1;
    int second = -1;
    // Takes the two lowest allowed processors: with 2, 5 and 7 allowed, first becomes 2, second 5,
    // and the loop ends.
    for (int cpu = 0; cpu < CPU_SETSIZE && second < 0; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) (first < 0 ? first : second) = cpu;
    if (second < 0) GTEST_SKIP() << "one processor only";
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(first, &two);
    CPU_SET(second, &two);
    OnThreadAllowed(two, [&] {
        const int from = ThreadPlacement::CurrentCpu();
        ASSERT_TRUE(from == first || from == second);
        const int to = ThreadPlacement::LeaveCpu(from);
        // With two processors allowed, leaving one can only end on the other, whichever the thread
        // began on.
        EXPECT_EQ(to, from == first ? second : first);
        const cpu_set_t after = Allowed();
        EXPECT_TRUE(CPU_EQUAL(&after, &two)) << "both processors allowed again";
    });
}

TEST(ThreadPlacementTest, StaysWhereNoOtherProcessorIsAllowed) {
    const int here = ThreadPlacement::CurrentCpu();
    ASSERT_GE(here, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here, &one);
    OnThreadAllowed(one, [&] {
        EXPECT_EQ(ThreadPlacement::LeaveCpu(here), -1);
        EXPECT_EQ(ThreadPlacement::CurrentCpu(), here);
        const cpu_set_t after = Allowed();
        EXPECT_TRUE(CPU_EQUAL(&after, &one));
    });
    // Processor numbers run from 0 to CPU_SETSIZE - 1, so these two lie just outside either end.
    EXPECT_EQ(ThreadPlacement::LeaveCpu(-1), -1);
    EXPECT_EQ(ThreadPlacement::LeaveCpu(CPU_SETSIZE), -1);
}

TEST(ThreadPlacementTest, AThreadStartedAsideRunsItsWorkOnItself) {
    const std::thread::id maker = std::this_thread::get_id();
    std::thread::id ran;
    std::thread aside = ThreadPlacement::StartAside([&] { ran = std::this_thread::get_id(); });
    // Taken before the join, since a joined thread object no longer has its id.
    const std::thread::id id = aside.get_id();
    aside.join();
    EXPECT_EQ(ran, id);
    EXPECT_NE(ran, maker);
}

TEST(ThreadPlacementTest, WorkStartedOnceAsideRunsOnceAndIsWaitedFor) {
    ThreadPlacement::OnceAside never;
    never.Wait();  // nothing started: at once

    ThreadPlacement::OnceAside once;
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    std::vector<std::thread> starters;
    // Six threads race to start work on one object. The sleep holds the work open, so that waits
    // tend to begin while it still runs.
    for (int i = 0; i < 6; ++i)
        starters.emplace_back([&] {
            once.Start([&] {
                runs.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                finished.store(true);
            });
            once.Wait();
            EXPECT_TRUE(finished.load()) << "a wait ends after the work";
        });
    for (std::thread& t : starters) t.join();
    // A start after the work has finished must not run it again: the count stays 1.
    once.Start([&] { runs.fetch_add(1); });
    once.Wait();
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
