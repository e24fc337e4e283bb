#include "framework/ParallelJobs.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

// Header only: marks the hand-over to the pool for the thread sanitizer (nothing in other builds).
#include "framework/TsanAnnotations.h"

namespace ParallelJobs {

namespace {

// What the threads of one RunAll call share, made for that call on the heap (see SharedRun below
// for why the pool threads read nothing from the caller's frame). The jobs stay in the caller's
// vector, whose elements the call only reads through their address.
struct AllRun {
    std::function<void()>* jobs = nullptr;
    std::vector<std::exception_ptr> failures;
    std::mutex mutex;
    std::condition_variable done;
    size_t pending = 0;  // guarded by mutex

    void Guarded(size_t j) {
        try {
            jobs[j]();
        } catch (...) {
            failures[j] = std::current_exception();
        }
    }
};

}  // namespace

void RunAll(std::vector<std::function<void()>>& jobs) {
    if (jobs.empty()) return;
    const auto run = std::make_shared<AllRun>();
    run->jobs = jobs.data();
    run->failures.resize(jobs.size());
    std::vector<size_t> here{0};
    // Gone once the application has ended: every job then runs here.
    QThreadPool* const pool = QThreadPool::globalInstance();
    for (size_t j = 1; j < jobs.size(); ++j) {
        {
            const std::lock_guard<std::mutex> lock(run->mutex);
            ++run->pending;
        }
        // Qt's pool passes the job under a lock the thread sanitizer does not see.
        const bool started = pool && pool->tryStart(TsanAnnotations::HandOver([run, j] {
            run->Guarded(j);
            const std::lock_guard<std::mutex> lock(run->mutex);
            if (--run->pending == 0) run->done.notify_all();
        }));
        if (started) continue;
        const std::lock_guard<std::mutex> lock(run->mutex);
        --run->pending;
        here.push_back(j);
    }
    for (const size_t j : here) run->Guarded(j);
    {
        std::unique_lock<std::mutex> lock(run->mutex);
        run->done.wait(lock, [&run] { return run->pending == 0; });
    }
    for (const std::exception_ptr& f : run->failures) {
        if (f) std::rethrow_exception(f);
    }
}

namespace {

// What the threads of one RunShared call share. A helper that starts after the call returned
// still holds it and finds no index left. The job is copied here rather than read from the
// caller's frame: the thread sanitizer keeps old records of stack memory across calls and can
// pair a helper's read with a write the caller made in an earlier, unrelated frame at that place.
struct SharedRun {
    std::function<void(int)> job;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable done;
    int ended = 0;  // guarded by mutex
    std::exception_ptr failure;  // the first; guarded by mutex

    // Takes and runs indices until none is left.
    void work() {
        for (;;) {
            const int index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= count) return;
            std::exception_ptr failed;
            try {
                job(index);
            } catch (...) {
                failed = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            if (failed && !failure) failure = failed;
            if (++ended == count) done.notify_all();
        }
    }
};

}  // namespace

void RunShared(int count, int helpers, const std::function<void(int)>& job) {
    if (count <= 0) return;
    auto run = std::make_shared<SharedRun>();
    run->job = job;
    run->count = count;
    QThreadPool* const pool = QThreadPool::globalInstance();
    const int wanted = std::min(helpers, count - 1);
    // Queued, not only tried: a pool thread still on its way back from a call that just ended
    // (whose caller took every part itself) is not free yet, and a helper refused would leave this
    // call a thread short to its end. A helper that starts late finds no part left.
    for (int h = 0; h < wanted && pool; ++h) pool->start(TsanAnnotations::HandOver([run] { run->work(); }));
    run->work();
    std::unique_lock<std::mutex> lock(run->mutex);
    run->done.wait(lock, [&run] { return run->ended == run->count; });
    if (run->failure) std::rethrow_exception(run->failure);
}

void StartThreads() {
    QThreadPool* const pool = QThreadPool::globalInstance();
    if (!pool) return;
    // Each started job waits until all are running, so that none is handed on to a thread that
    // finished one already; the pool then keeps them idle (its expiry time) for the next work.
    struct Gate {
        std::mutex mutex;
        std::condition_variable all;
        int arrived = 0;  // guarded by mutex
        int wanted = 0;   // guarded by mutex
    };
    const auto gate = std::make_shared<Gate>();
    const int count = pool->maxThreadCount();
    gate->wanted = count;
    int started = 0;
    for (; started < count; ++started) {
        const bool began = pool->tryStart(TsanAnnotations::HandOver([gate] {
            std::unique_lock<std::mutex> lock(gate->mutex);
            ++gate->arrived;
            gate->all.notify_all();
            gate->all.wait_for(lock, std::chrono::milliseconds(100), [&gate] { return gate->arrived >= gate->wanted; });
        }));
        if (!began) break;
    }
    std::unique_lock<std::mutex> lock(gate->mutex);
    // Fewer than asked (busy threads): the started ones wait for no more.
    gate->wanted = started;
    gate->all.notify_all();
    gate->all.wait_for(lock, std::chrono::milliseconds(100), [&gate] { return gate->arrived >= gate->wanted; });
}

// One job of a group: taken once, by a pool thread or by a waiter.
struct GroupJob {
    std::function<void()> work;
    bool taken = false;  // guarded by the group's mutex
};

struct Group::State {
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<std::shared_ptr<GroupJob>> waiting;  // started, not taken yet; guarded by mutex
    int running = 0;                                // taken, not ended; guarded by mutex

    // Takes the job unless someone else did; true when the caller is to run it.
    bool Take(const std::shared_ptr<GroupJob>& job) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (job->taken) return false;
        job->taken = true;
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (*it == job) {
                waiting.erase(it);
                break;
            }
        }
        ++running;
        return true;
    }
    void Run(GroupJob& job) {
        try {
            job.work();
        } catch (...) {
            // Jobs report their own failures; nothing is left to hand one to.
        }
        job.work = nullptr;  // what it holds goes before the waiter hears it ended
        const std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0 && waiting.empty()) ended.notify_all();
    }
};

Group::Group() : m_state(std::make_shared<State>()) {}

Group::~Group() {
    Cancel();
    Wait();
}

void Group::Start(std::function<void()> job) {
    auto entry = std::make_shared<GroupJob>();
    entry->work = std::move(job);
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->waiting.push_back(entry);
    }
    QThreadPool* const pool = QThreadPool::globalInstance();
    if (pool) {
        // Qt's pool passes the job under a lock the thread sanitizer does not see.
        pool->start(TsanAnnotations::HandOver([state = m_state, entry] {
            if (state->Take(entry)) state->Run(*entry);
        }));
        return;
    }
    if (m_state->Take(entry)) m_state->Run(*entry);
}

void Group::Cancel() {
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    for (const std::shared_ptr<GroupJob>& job : m_state->waiting) {
        job->taken = true;
        job->work = nullptr;
    }
    m_state->waiting.clear();
    if (m_state->running == 0) m_state->ended.notify_all();
}

bool Group::RunOne() {
    for (;;) {
        std::shared_ptr<GroupJob> next;
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->waiting.empty()) return false;
            next = m_state->waiting.front();
        }
        if (m_state->Take(next)) {
            m_state->Run(*next);
            return true;
        }
    }
}

void Group::Wait() {
    while (RunOne()) {
    }
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->running == 0 && m_state->waiting.empty(); });
}

bool Group::Idle() const {
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->running == 0 && m_state->waiting.empty();
}

}  // namespace ParallelJobs
