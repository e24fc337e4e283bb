#include "framework/ParallelJobs.h"

#include <QThreadPool>

#include <condition_variable>
#include <exception>
#include <mutex>

// Header only: marks the hand-over to the pool for the thread sanitizer (nothing in other builds).
#include "framework/TsanAnnotations.h"

namespace ParallelJobs {

void RunAll(std::vector<std::function<void()>>& jobs) {
    std::vector<std::exception_ptr> failures(jobs.size());
    std::mutex mutex;
    std::condition_variable done;
    size_t pending = 0;
    const auto guarded = [&jobs, &failures](size_t j) {
        try {
            jobs[j]();
        } catch (...) {
            failures[j] = std::current_exception();
        }
    };
    std::vector<size_t> here{0};
    for (size_t j = 1; j < jobs.size(); ++j) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++pending;
        }
        // Qt's pool passes the job under a lock the thread sanitizer does not see.
        const bool started = QThreadPool::globalInstance()->tryStart(TsanAnnotations::HandOver([&, j] {
            guarded(j);
            const std::lock_guard<std::mutex> lock(mutex);
            if (--pending == 0) done.notify_all();
        }));
        if (started) continue;
        const std::lock_guard<std::mutex> lock(mutex);
        --pending;
        here.push_back(j);
    }
    for (const size_t j : here) guarded(j);
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&pending] { return pending == 0; });
    }
    for (const std::exception_ptr& f : failures) {
        if (f) std::rethrow_exception(f);
    }
}

}  // namespace ParallelJobs
