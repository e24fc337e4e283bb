#include "ThumbexPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace Thumbex {

struct Pool::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int limit = 1;
    int threads = 0;
    int idle = 0;

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            wake.wait(lock, [this] { return !jobs.empty(); });
            --idle;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            // The job's captures go here, outside the lock: the last reference to a call's state
            // may be this one.
            job = nullptr;
            lock.lock();
        }
    }
};

namespace {

bool StartDetached(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

Pool::Pool(int limit, Starter start) : m_state(new State), m_start(start ? std::move(start) : Starter(StartDetached)) {
    m_state->limit = std::max(limit, 1);
}

bool Pool::Post(std::function<void()> job) {
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    state.jobs.push_back(std::move(job));
    if (state.idle == 0 && state.threads < state.limit) {
        ++state.threads;
        // The new worker waits for the lock this post holds, so it cannot take the job before the
        // post has decided about it.
        bool started = false;
        try {
            started = m_start([s = m_state] { s->Work(); });
        } catch (...) {
            started = false;
        }
        if (!started) {
            --state.threads;
            if (state.threads == 0) {
                // Nobody would ever run it: the job is still the last one queued (the lock is held).
                // Its captures go outside the lock.
                std::function<void()> dropped = std::move(state.jobs.back());
                state.jobs.pop_back();
                lock.unlock();
                return false;
            }
        }
    }
    lock.unlock();
    state.wake.notify_one();
    return true;
}

int Pool::Threads() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->threads;
}

bool Post(std::function<void()> job) {
    // Never destroyed: its threads may still be waiting when the process ends.
    static Pool* const pool = new Pool(int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));
    return pool->Post(std::move(job));
}

}  // namespace Thumbex
