// Many small parts shared out among the calling thread and the pool's free threads: every index
// runs exactly once, the call returns only when all have ended, a failure comes back once they
// have, and with every pool thread busy the calling thread does the whole work itself instead of
// waiting.
#include "framework/ParallelJobs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "framework/TsanAnnotations.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The pool's threads end with each case: a later case of this program may fork, which the thread
// sanitizer refuses while other threads live.
class ParallelJobsShared : public testing::Test {
protected:
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }
};

TEST_F(ParallelJobsShared, EveryIndexRunsOnceAndHasEndedWhenTheCallReturns) {
    struct Case {
        int count;
        int helpers;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{7, 0}, Case{500, 3}, Case{2000, 16}}) {
        SCOPED_TRACE(testing::Message() << c.count << " parts, " << c.helpers << " helpers");
        std::vector<std::atomic<int>> runs(size_t(c.count));
        std::vector<int> written(size_t(c.count), 0);  // plain writes, read after the call
        std::mutex threadsMutex;
        std::set<std::thread::id> threads;
        ParallelJobs::RunShared(c.count, c.helpers, [&](int index) {
            runs[size_t(index)].fetch_add(1);
            written[size_t(index)] = index + 1;
            const std::lock_guard<std::mutex> lock(threadsMutex);
            threads.insert(std::this_thread::get_id());
        });
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(runs[size_t(i)].load(), 1) << i;
            EXPECT_EQ(written[size_t(i)], i + 1) << i;
        }
        // Never more threads than the caller and its helpers.
        EXPECT_LE(int(threads.size()), c.helpers + 1);
        if (c.helpers == 0 && c.count > 0) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

TEST_F(ParallelJobsShared, AFailureComesBackOnceEveryOtherPartHasRun) {
    std::atomic<int> ran{0};
    EXPECT_THROW(ParallelJobs::RunShared(64, 3,
                                         [&](int index) {
                                             if (index == 5) throw std::runtime_error("part 5");
                                             ran.fetch_add(1);
                                         }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 63);
}

TEST_F(ParallelJobsShared, WithEveryPoolThreadBusyTheCallerDoesTheWholeWork) {
    QThreadPool* pool = QThreadPool::globalInstance();
    ASSERT_NE(pool, nullptr);
    // The pool has threads (a pool without any starts one whatever it is told), then every one of
    // them is taken.
    ParallelJobs::RunShared(8, 7, [](int) {});
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) pool->reserveThread();
    std::mutex seenMutex;
    std::set<std::thread::id> seen;
    ParallelJobs::RunShared(40, 7, [&](int) {
        const std::lock_guard<std::mutex> lock(seenMutex);
        seen.insert(std::this_thread::get_id());
    });
    for (int i = 0; i < threads; ++i) pool->releaseThread();
    EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
}

// A pool thread that is busy when the call begins and free a moment later still helps: the call
// does not go on alone to its end. Every pool thread waits until the caller's first part lets it
// go; that part then waits for another thread to take the second (on the old road, a helper the
// pool could not start at once was never asked again, and the second part waited for ever).
TEST_F(ParallelJobsShared, APoolThreadFreedDuringTheCallStillHelps) {
    QThreadPool* const pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // On the heap, as the module keeps what its pool threads share: the thread sanitizer keeps old
    // records of stack memory and would pair these threads' last reads with a later frame's writes.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int busy = 0;
        bool release = false;
        bool secondTaken = false;
        std::thread::id secondOn;
    };
    const auto shared = std::make_shared<Shared>();
    for (int i = 0; i < threads; ++i) {
        pool->start(TsanAnnotations::HandOver([shared] {
            std::unique_lock<std::mutex> lock(shared->mutex);
            ++shared->busy;
            shared->changed.notify_all();
            shared->changed.wait(lock, [&] { return shared->release; });
        }));
    }
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        ASSERT_TRUE(shared->changed.wait_for(lock, std::chrono::seconds(30), [&] { return shared->busy == threads; }));
    }
    ParallelJobs::RunShared(2, 1, [shared](int index) {
        std::unique_lock<std::mutex> lock(shared->mutex);
        if (index == 0) {
            shared->release = true;
            shared->changed.notify_all();
            // The caller takes the second part itself only after giving up here.
            shared->changed.wait_for(lock, std::chrono::seconds(30), [&] { return shared->secondTaken; });
            return;
        }
        shared->secondTaken = true;
        shared->secondOn = std::this_thread::get_id();
        shared->changed.notify_all();
    });
    pool->waitForDone();
    const std::lock_guard<std::mutex> lock(shared->mutex);
    EXPECT_TRUE(shared->secondTaken);
    EXPECT_NE(shared->secondOn, std::this_thread::get_id()) << "the freed pool thread took the second part";
}

// A handful of jobs side by side: each runs once and has ended when the call returns, the first
// failure comes back after the others ran, and no job at all is no work (not a call of job 0).
TEST_F(ParallelJobsShared, RunAllRunsEachJobOnceAndRaisesAFailureAfterTheRest) {
    for (const size_t count : {size_t(0), size_t(1), size_t(3), size_t(12)}) {
        SCOPED_TRACE(testing::Message() << count << " jobs");
        std::vector<int> written(count, 0);
        std::vector<std::function<void()>> jobs;
        for (size_t j = 0; j < count; ++j) jobs.push_back([&written, j] { written[j] += int(j) + 1; });
        ParallelJobs::RunAll(jobs);
        for (size_t j = 0; j < count; ++j) EXPECT_EQ(written[j], int(j) + 1) << j;
    }
    std::atomic<int> ran{0};
    std::vector<std::function<void()>> jobs;
    for (int j = 0; j < 6; ++j) {
        jobs.push_back([&ran, j] {
            if (j == 2) throw std::runtime_error("job 2");
            ran.fetch_add(1);
        });
    }
    EXPECT_THROW(ParallelJobs::RunAll(jobs), std::runtime_error);
    EXPECT_EQ(ran.load(), 5);
}

}  // namespace

namespace {

// The pool's threads alive in the process, by the name Qt gives them.
int PooledThreads() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)") ++count;
    }
    return count;
}

// The pool's threads started ahead from one thread: work handed to the pool later, from another
// thread, starts no thread; with the pool busy the call neither waits for a free thread nor blocks
// the work already in the pool.
TEST_F(ParallelJobsShared, ThreadsStartedAheadServeLaterWorkWithoutNewThreads) {
    QThreadPool* const pool = QThreadPool::globalInstance();
    pool->waitForDone();
    // The pool lets its threads go there; each is joined as a QThread a moment before its system
    // thread ends, so wait until none is left.
    QElapsedTimer leaving;
    leaving.start();
    while (PooledThreads() > 0 && leaving.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(PooledThreads(), 0);
    std::thread([] { ParallelJobs::StartThreads(); }).join();
    const int ahead = PooledThreads();
    EXPECT_EQ(ahead, pool->maxThreadCount());
    // The started jobs end on their own threads soon after the call returns (on a loaded machine
    // not at once): every thread is free again, and none went.
    QElapsedTimer freeing;
    freeing.start();
    while (pool->activeThreadCount() > 0 && freeing.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(pool->activeThreadCount(), 0) << "every started thread is free again";
    EXPECT_EQ(PooledThreads(), ahead);

    // As many jobs as the pool has threads, each waiting for the others: all run at once, on the
    // threads started ahead.
    const int n = pool->maxThreadCount();
    std::vector<std::function<void()>> jobs;
    std::mutex mutex;
    std::condition_variable all;
    int running = 0;
    std::set<std::thread::id> threads;
    for (int i = 0; i < n; ++i) {
        jobs.push_back([&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++running;
            threads.insert(std::this_thread::get_id());
            all.notify_all();
            all.wait_for(lock, std::chrono::seconds(5), [&] { return running >= n; });
        });
    }
    ParallelJobs::RunAll(jobs);
    EXPECT_EQ(int(threads.size()), n);
    EXPECT_EQ(PooledThreads(), ahead);

    // Every pool thread busy: StartThreads returns at once, and the busy work goes on.
    std::atomic<bool> release{false};
    std::atomic<int> busyDone{0};
    // Qt's pool passes the job under a lock the thread sanitizer does not see.
    for (int i = 0; i < n; ++i)
        pool->start(TsanAnnotations::HandOver([&] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            busyDone.fetch_add(1);
        }));
    QElapsedTimer timer;
    timer.start();
    ParallelJobs::StartThreads();
    EXPECT_LT(timer.elapsed(), 1000);
    release.store(true);
    pool->waitForDone();
    EXPECT_EQ(busyDone.load(), n);
}

}  // namespace

namespace {

// Jobs queued for later: each runs once and has ended when Wait returns; with every pool thread
// taken, Wait runs the queued jobs on the calling thread instead of waiting; a cancelled job that
// had not begun never runs, and the group's end waits for the one under way.
TEST_F(ParallelJobsShared, GroupRunsEachJobOnceAndWaitEndsThem) {
    for (const int count : {0, 1, 5, 64}) {
        SCOPED_TRACE(testing::Message() << count << " jobs");
        std::vector<int> written(size_t(count), 0);  // plain writes, read after Wait
        ParallelJobs::Group group;
        for (int j = 0; j < count; ++j) group.Start([&written, j] { written[size_t(j)] += j + 1; });
        group.Wait();
        EXPECT_TRUE(group.Idle());
        for (int j = 0; j < count; ++j) EXPECT_EQ(written[size_t(j)], j + 1) << j;
    }
}

// Holds every thread of the program's pool with a job that waits until released (a reserved
// thread would not do: Qt hands queued work to an idle thread all the same).
class PoolHeld {
public:
    explicit PoolHeld(int count) : m_count(count) {
        for (int i = 0; i < count; ++i) {
            // Qt's pool passes the job under a lock the thread sanitizer does not see.
            QThreadPool::globalInstance()->start(TsanAnnotations::HandOver([this] {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_running;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
                --m_running;
                m_changed.notify_all();
            }));
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running == m_count; });
    }
    ~PoolHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_running == 0; });
    }

private:
    const int m_count;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_running = 0;
    bool m_released = false;
};

TEST_F(ParallelJobsShared, GroupWaitRunsQueuedJobsItselfWhenThePoolIsBusy) {
    std::set<std::thread::id> seen;  // only the calling thread may run them: no lock
    {
        const PoolHeld held(QThreadPool::globalInstance()->maxThreadCount());
        ParallelJobs::Group group;
        for (int j = 0; j < 6; ++j) group.Start([&seen] { seen.insert(std::this_thread::get_id()); });
        EXPECT_FALSE(group.Idle());
        group.Wait();
        EXPECT_TRUE(group.Idle());
    }
    EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(ParallelJobsShared, GroupCancelDropsJobsNotBegunAndTheEndWaitsForTheRunningOne) {
    std::mutex mutex;
    std::condition_variable changed;
    bool begun = false, release = false;
    std::atomic<int> later{0};
    std::atomic<bool> firstEnded{false};
    {
        ParallelJobs::Group group;
        group.Start([&] {
            std::unique_lock<std::mutex> lock(mutex);
            begun = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            firstEnded.store(true);
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return begun; });
        }
        {
            // Every other pool thread held: the next jobs stay queued until cancelled.
            const PoolHeld held(QThreadPool::globalInstance()->maxThreadCount() - 1);
            for (int j = 0; j < 4; ++j) group.Start([&later] { later.fetch_add(1); });
            group.Cancel();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        changed.notify_all();
        // The group's end cancels and waits.
    }
    EXPECT_TRUE(firstEnded.load());
    EXPECT_EQ(later.load(), 0);
}

}  // namespace
