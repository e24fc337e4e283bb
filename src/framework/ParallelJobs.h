#pragma once
// Runs a handful of jobs side by side and waits for all of them (the parts of a large sort), or
// many small parts shared out among the threads that are free for them; or jobs queued on the
// program's pool that their owner waits for later (Group).
#include <functional>
#include <memory>
#include <vector>

namespace ParallelJobs {

// Runs the jobs 1..n-1 on the program's thread pool and job 0 on the calling thread, then waits
// for them; a job the pool has no free thread for at once runs here (so jobs started from a pool
// thread never wait for a thread that waits for them). Pool threads, not threads of their own:
// starting a thread costs about 0.3 ms on these machines, as much as a part of a sort.
// Raises the first failure once all have ended.
void RunAll(std::vector<std::function<void()>>& jobs);

// Runs job(0) .. job(count - 1), each once, for work split into many small parts whose caller
// waits: the calling thread and up to `helpers` threads of the program's pool each take the next
// index nobody has taken until none is left. The helpers are queued on the pool, so that a thread
// freed while the call runs still joins it. A helper that starts late (a busy machine) finds
// little or nothing left, so the call waits only for parts already under way, never for a thread
// that has not started: at worst about the time of one part more than the calling thread alone.
// Returns once every index has ended; raises the first failure then.
void RunShared(int count, int helpers, const std::function<void(int)>& job);

// Starts the program's pool threads ahead, from the calling thread (a helper at start-up): the
// thread that next hands the pool work (the main thread, whose painter shares a large picture's
// drawing among them) finds them idle instead of starting each. Returns once they are running
// and free again, or once the pool has no free thread for one more (work already in it). Waits
// at most about 100 ms.
void StartThreads();

// Jobs queued on the program's pool, in the order started, that their owner may cancel and waits
// for (a slide read ahead, a print's pictures, a save queue): work that runs on pool threads
// instead of threads of its own, so none is started per item and none outlives the application
// (which waits for the pool's jobs as it ends). Where no pool is left, a job runs at Start.
// A job that no pool thread has begun yet is run by Wait on the calling thread, so a waiter never
// waits behind other queued work; a job must therefore not care which thread runs it.
// Threads: any thread may call; the destructor cancels and waits. A job's failure is swallowed
// (jobs catch and report their own).
class Group {
public:
    Group();
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    void Start(std::function<void()> job);
    // Jobs not begun yet never run; the ones under way go on (their own flags stop them).
    void Cancel();
    // Returns once every job started so far has ended or was cancelled.
    void Wait();
    // Runs the oldest job no pool thread has begun yet here; false when none waits.
    bool RunOne();
    // No job of this group is queued or under way.
    bool Idle() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace ParallelJobs
