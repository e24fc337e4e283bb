#pragma once
// The library's own workers for thumbnail jobs: at most one per core (and at most 8), started as
// jobs arrive, kept for the run. Never the host's or Qt's global pool: a host that fills those
// while it waits on a thumbnail must not starve its own job. Any thread may post.
#include <functional>

namespace Thumbex {

// A pool of workers that start as jobs arrive, up to `limit`. `start` runs its argument on a new
// thread of its own and answers false when no thread could be made (the system's limit on threads
// or memory); the default makes a detached std::thread. A pool is never destroyed while one of its
// workers may run: the library's own lives as long as the process.
class Pool {
public:
    using Starter = std::function<bool(std::function<void()> work)>;

    explicit Pool(int limit, Starter start = {});
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Queues the job. Answers false, with the job dropped unrun, when no worker runs and none could
    // be started: the caller answers its own call with a failure then. Workers that could not be
    // started are not counted, so a later post tries again.
    bool Post(std::function<void()> job);
    // The workers started and still counted.
    int Threads() const;

private:
    struct State;
    State* m_state;  // never freed: workers may still wait on it when the process ends
    Starter m_start;
};

// Posts to the library's own pool (one worker per core, at most 8).
bool Post(std::function<void()> job);

}  // namespace Thumbex
