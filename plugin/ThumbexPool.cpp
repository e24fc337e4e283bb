#include "ThumbexPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Thumbex {

namespace {

class Pool {
public:
    void Post(std::function<void()> job) {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_idle == 0 && m_threads < Limit()) {
            ++m_threads;
            // Detached: the pool lives as long as the library, which stays loaded for the run.
            std::thread([this] { Work(); }).detach();
        }
        lock.unlock();
        m_wake.notify_one();
    }

private:
    static int Limit() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            --m_idle;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            // The job's captures go here, outside the lock: the last reference to a call's state
            // may be this one.
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    int m_threads = 0;
    int m_idle = 0;
};

Pool& Instance() {
    // Never destroyed: its threads may still be waiting when the process ends.
    static Pool* const pool = new Pool;
    return *pool;
}

}  // namespace

void Post(std::function<void()> job) { Instance().Post(std::move(job)); }

}  // namespace Thumbex
