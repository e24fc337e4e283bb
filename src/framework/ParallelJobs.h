#pragma once
// Runs a handful of jobs side by side and waits for all of them (the parts of a large sort).
#include <functional>
#include <vector>

namespace ParallelJobs {

// Runs the jobs 1..n-1 on the program's thread pool and job 0 on the calling thread, then waits
// for them; a job the pool has no free thread for at once runs here (so jobs started from a pool
// thread never wait for a thread that waits for them). Pool threads, not threads of their own:
// starting a thread costs about 0.3 ms on these machines, as much as a part of a sort.
// Raises the first failure once all have ended.
void RunAll(std::vector<std::function<void()>>& jobs);

}  // namespace ParallelJobs
