#include "platform/ThreadPlacement.h"

#include <sched.h>

namespace ThreadPlacement {

int CurrentCpu() { return ::sched_getcpu(); }

int LeaveCpu(int cpu) {
    if (cpu < 0 || cpu >= CPU_SETSIZE) return -1;
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    cpu_set_t others = allowed;
    CPU_CLR(cpu, &others);
    if (CPU_COUNT(&others) == 0) return -1;
    // The kernel moves the thread before the call returns when its processor is no longer allowed.
    if (::sched_setaffinity(0, sizeof others, &others) != 0) return -1;
    // Read before the full mask returns, since from then on the scheduler may move the thread
    // back.
    const int now = ::sched_getcpu();
    ::sched_setaffinity(0, sizeof allowed, &allowed);
    return now;
}

std::thread StartAside(std::function<void()> work) {
    // Start-up work's own thread (OnceAside, the icon theme): the pool's threads are started then.
    return std::thread([maker = CurrentCpu(), work = std::move(work)] {
        LeaveCpu(maker);
        work();
    });
}

void OnceAside::Start(std::function<void()> work) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started) return;
    m_started = true;
    m_thread = StartAside(std::move(work));
}

void OnceAside::Wait() {
    // Held through the join, so a Start or Wait on another thread blocks until the work ends.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace ThreadPlacement
