// How many workers a post starts: one per polling tick by default, or as many as the batch can
// keep busy when the owner asks for it (thumbnail loading); and the scheduling priority of the
// workers of a low-priority manager.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "framework/Clock.h"
#include "framework/Object.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"

using namespace tasktest;

namespace {

// A result whose release waits at a gate. A worker lets its last result go after its body has
// ended (the last look found the queue empty): its thread has not exited while this waits.
class GatedRelease : public Object {
public:
    GatedRelease(std::shared_ptr<Gate> gate, std::shared_ptr<Gate> releasing)
        : m_gate(std::move(gate)), m_releasing(std::move(releasing)) {}
    ~GatedRelease() override {
        m_releasing->Open();
        m_gate->Wait();
    }

private:
    std::shared_ptr<Gate> m_gate;
    std::shared_ptr<Gate> m_releasing;
};

class TaskMngWorkersTest : public ::testing::Test {
protected:
    void TearDown() override { RunDeferredDeletes(); }

    // Opens the gate, waits for the threads and lets the manager go idle.
    void Finish(const std::shared_ptr<TaskMng>& mng, Gate& gate) {
        gate.Open();
        ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
        mng->Update();
        EXPECT_FALSE(mng->IsActive());
    }

    ScopedNoTicks noTicks;
    ScopedFakeClock clock;
};

TEST_F(TaskMngWorkersTest, APostStartsTheWorkersItsBatchNeedsAtOnce) {
    struct Case {
        bool atOnce;
        int firstBatch;
        int secondBatch;
        int runningAfterFirst;
        int runningAfterSecond;
    };
    // Four threads: a batch of two starts two; a later batch of five fills the pool; without the
    // option each post starts only the first thread.
    for (const Case c : {Case{true, 2, 5, 2, 4}, Case{true, 1, 1, 1, 2}, Case{true, 6, 1, 4, 4},
                         Case{false, 6, 5, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.atOnce << " " << c.firstBatch << "+" << c.secondBatch);
        auto mng = TaskMng::Create(4, 3);
        mng->StartWorkersAtOnce = c.atOnce;
        auto gate = std::make_shared<Gate>();
        const auto batch = [&](int n) {
            std::vector<TaskPtr> tasks;
            for (int i = 0; i < n; ++i) tasks.push_back(MakeGatedTask(QStringLiteral("W%1").arg(i), gate));
            return tasks;
        };
        mng->AddTasks(batch(c.firstBatch));
        EXPECT_EQ(mng->RunningThreadCount(), c.runningAfterFirst);
        mng->AddTasks(batch(c.secondBatch));
        EXPECT_EQ(mng->RunningThreadCount(), c.runningAfterSecond);
        Finish(mng, *gate);
    }
}

TEST_F(TaskMngWorkersTest, LowPriorityWorkersRunBelowTheMainThread) {
    const int mainNice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    for (const int priority : {3, 5}) {
        SCOPED_TRACE(priority);
        auto mng = TaskMng::Create(2, priority);
        mng->StartWorkersAtOnce = true;
        auto seen = std::make_shared<std::atomic<int>>(-100);
        auto counter = std::make_shared<Counter>();
        std::vector<TaskPtr> tasks;
        for (int i = 0; i < 2; ++i)
            tasks.push_back(MakeTask(QStringLiteral("P%1").arg(i), [seen, counter](FunctionTask&, const Variant&) {
                seen->store(::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))));
                counter->Add();
                return Variant();
            }));
        mng->AddTasks(tasks);
        ASSERT_TRUE(counter->WaitFor(2));
        // Low priority is nice 5 (or the nicer value the process already runs at).
        EXPECT_EQ(seen->load(), priority < 5 ? std::max(5, mainNice) : mainNice);
        Gate open;
        Finish(mng, open);
    }
}

// Workers made by a thread that already runs nicer than the low priority's nice keep its nice:
// they never run above the thread that made them, even where the process may lower a nice.
TEST_F(TaskMngWorkersTest, LowPriorityWorkersOfANicerThreadKeepItsNice) {
    std::atomic<int> maker{-100};
    auto seen = std::make_shared<std::atomic<int>>(-100);
    std::thread([&] {
        const id_t self = id_t(::syscall(SYS_gettid));
        ::setpriority(PRIO_PROCESS, self, std::max(12, ::getpriority(PRIO_PROCESS, self)));
        maker.store(::getpriority(PRIO_PROCESS, self));
        auto mng = TaskMng::Create(1, 3);
        mng->StartWorkersAtOnce = true;
        auto counter = std::make_shared<Counter>();
        mng->AddTasks({MakeTask(QStringLiteral("N"), [seen, counter](FunctionTask&, const Variant&) {
            seen->store(::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))));
            counter->Add();
            return Variant();
        })});
        EXPECT_TRUE(counter->WaitFor(1));
        Gate open;
        Finish(mng, open);
    }).join();
    ASSERT_GE(maker.load(), 12);
    EXPECT_EQ(seen->load(), maker.load());
}

TEST_F(TaskMngWorkersTest, APostDoesNotWaitForTheThreadOfAnEndedWorker) {
    auto mng = TaskMng::Create(1, 5);
    auto gate = std::make_shared<Gate>();
    auto releasing = std::make_shared<Gate>();
    mng->AddTask(MakeTask(QStringLiteral("first"), [gate, releasing](FunctionTask&, const Variant&) {
        return Variant(std::make_shared<GatedRelease>(gate, releasing));
    }));
    ASSERT_TRUE(releasing->Wait());
    ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    ASSERT_EQ(mng->RunningThreadCount(), 0);

    // Should the post wait for that thread, the breaker opens the gate after the longest wait and
    // notes that it had to.
    auto posted = std::make_shared<Gate>();
    auto forced = std::make_shared<std::atomic<bool>>(false);
    std::thread breaker([gate, posted, forced] {
        if (!posted->Wait()) forced->store(true);
        gate->Open();
    });
    auto counter = std::make_shared<Counter>();
    mng->AddTask(MakeTask(QStringLiteral("second"), [counter](FunctionTask&, const Variant&) {
        counter->Add();
        return Variant();
    }));
    EXPECT_FALSE(forced->load()) << "the post waited for the ended worker's thread to exit";
    posted->Open();
    breaker.join();
    EXPECT_TRUE(counter->WaitFor(1)) << "the new thread runs once the old one has exited";
    Finish(mng, *gate);
}

}  // namespace
