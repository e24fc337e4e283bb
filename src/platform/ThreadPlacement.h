#pragma once
// Where a thread runs, at its start. Linux often starts a new thread on the processor of the
// thread that made it and lets it run there first, so the maker (the main thread at the program's
// start) waits a whole time slice while other processors stay idle. A thread that has work of its
// own to do from its first instruction leaves its maker's processor at once.
#include <functional>
#include <mutex>
#include <thread>

namespace ThreadPlacement {

// The processor the calling thread runs on now (-1 where the system cannot tell).
int CurrentCpu();

// Moves the calling thread off processor `cpu` when it may run on another, then allows it every
// processor it was allowed before; returns the processor it runs on then, not `cpu` (-1 where it
// could not leave: no such processor, no other allowed, or the system refused).
int LeaveCpu(int cpu);

// A thread for `work` that leaves the calling thread's processor before it starts the work.
std::thread StartAside(std::function<void()> work);

// Work a program starts ahead, at most once, on a thread started aside, and waits for before it
// ends. Start and Wait from any thread.
class OnceAside {
public:
    // Starts `work` the first time; later calls do nothing.
    void Start(std::function<void()> work);
    // Until the work has ended (at once if it never started or has been waited for).
    void Wait();

private:
    std::mutex m_mutex;
    std::thread m_thread;  // guarded by m_mutex
    bool m_started = false;  // guarded by m_mutex
};

}  // namespace ThreadPlacement
