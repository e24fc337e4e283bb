// Workers that wait for more work before their threads end: the next batch runs on the same
// threads (woken, not started) and starts its runs without input; a waiting worker counts as not
// running; a manager dropped or destroyed while its workers wait ends at once; a worker whose wait
// runs out still takes work that reached the queue without waking it.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "framework/Clock.h"
#include "tasks/TaskList.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"
#include "tasks/TaskThread.h"

using namespace tasktest;

namespace {

// Long enough that no wait runs out while a test runs.
constexpr int32_t kLongLingerMs = 10 * 60 * 1000;

// What the tasks of a batch saw: their system threads and their inputs.
struct Seen {
    std::mutex mutex;
    std::set<long> threads;
    std::vector<Variant> inputs;
};

class TaskMngLingerTest : public ::testing::Test {
protected:
    void TearDown() override { RunDeferredDeletes(); }

    // Posts `count` tasks that wait at a gate, so that each runs on a worker of its own; checks
    // that they count as running (woken or started) and lets them end.
    static void RunBatch(const std::shared_ptr<TaskMng>& mng, int count, const std::shared_ptr<Seen>& seen) {
        auto started = std::make_shared<Counter>();
        auto gate = std::make_shared<Gate>();
        std::vector<TaskPtr> batch;
        for (int i = 0; i < count; ++i) {
            batch.push_back(MakeTask(QStringLiteral("t%1").arg(i), [started, gate, seen](FunctionTask&, const Variant& input) {
                {
                    std::lock_guard lock(seen->mutex);
                    seen->threads.insert(long(::syscall(SYS_gettid)));
                    seen->inputs.push_back(input);
                }
                started->Add();
                gate->Wait();
                return Variant(int32_t(7));
            }));
        }
        mng->AddTasks(batch);
        ASSERT_TRUE(started->WaitFor(count));
        EXPECT_EQ(mng->RunningThreadCount(), count);
        EXPECT_TRUE(mng->IsRunning());
        gate->Open();
        ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    }

    ScopedNoTicks noTicks;
    ScopedFakeClock clock;
};

TEST_F(TaskMngLingerTest, WaitingWorkersTakeTheNextBatchOnTheirOwnThreads) {
    struct Case {
        const char* name;
        int32_t linger;
        bool sameThreads;
    };
    const Case cases[] = {
        {"workers end at once", 0, false},
        {"workers wait", kLongLingerMs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mng = TaskMng::Create(2, 5);
        mng->StartWorkersAtOnce = true;
        mng->IdleWorkerLingerMillSec = c.linger;
        auto first = std::make_shared<Seen>();
        RunBatch(mng, 2, first);
        // Out of work, waiting or not, no worker counts as running.
        EXPECT_EQ(mng->RunningThreadCount(), 0);
        EXPECT_FALSE(mng->IsRunning());
        EXPECT_TRUE(mng->GetCrTask().empty());
        auto second = std::make_shared<Seen>();
        RunBatch(mng, 2, second);
        ASSERT_EQ(first->threads.size(), 2u);
        EXPECT_EQ(second->threads == first->threads, c.sameThreads);
        // Every run of tasks starts without input, on a woken worker as on a new one.
        for (const Variant& input : second->inputs) EXPECT_TRUE(input.IsNull());
        mng->Update();
        EXPECT_FALSE(mng->IsActive()) << "waiting workers do not keep the manager active";
    }
}

TEST_F(TaskMngLingerTest, AManagerWhoseWorkersWaitEndsWhenDropped) {
    for (const bool tickFirst : {false, true}) {
        SCOPED_TRACE(tickFirst ? "after its tick" : "before its tick");
        auto mng = TaskMng::Create(3, 5);
        mng->StartWorkersAtOnce = true;
        mng->IdleWorkerLingerMillSec = kLongLingerMs;
        std::weak_ptr<TaskMng> weak = mng;
        RunBatch(mng, 3, std::make_shared<Seen>());
        if (tickFirst) mng->Update();
        mng.reset();
        // The main thread's look lets the manager's own hold go; its destructor wakes the waiting
        // workers and joins them (it would wait out their ten minutes otherwise).
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(TaskMngLingerTest, AWorkerWhoseWaitRunsOutTakesWorkQueuedWithoutWakingIt) {
    auto tasks = std::make_shared<TaskList>();
    auto poolLock = std::make_shared<std::mutex>();
    auto outOfWork = std::make_shared<Counter>();
    auto ran = std::make_shared<Counter>();
    auto count = [ran](FunctionTask&, const Variant&) {
        ran->Add();
        return Variant();
    };
    // The worker asks how long to wait once each time it runs out of work, and tells its manager
    // as it starts waiting: at that first telling a task is queued without Run, so only the end
    // of the wait can find it.
    auto asks = std::make_shared<int>(0);
    {
        TaskThread thread(tasks, poolLock);
        thread.LingerMillSec = [asks] {
            ++*asks;
            return int32_t(20);
        };
        thread.OnOutOfWork = [outOfWork, tasks, count] {
            if (outOfWork->Count() == 0) tasks->AddTask(MakeTask(QStringLiteral("found"), count));
            outOfWork->Add();
        };
        tasks->AddTask(MakeTask(QStringLiteral("woken"), count));
        {
            std::lock_guard lock(*poolLock);
            ASSERT_TRUE(thread.Run());
        }
        EXPECT_TRUE(ran->WaitFor(2));
        EXPECT_TRUE(outOfWork->WaitFor(2));
        // Out of work again and out of time, the body ends.
        EXPECT_TRUE(thread.WaitUntilEnded(kWaitMs));
    }
    EXPECT_EQ(ran->Count(), 2);
    EXPECT_EQ(*asks, 2);
}

}  // namespace
