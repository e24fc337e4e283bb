// Delayed tasks: the period, posting after the delay, running on the main thread without a
// manager, stopping just before the time, holding itself while armed, and the real timer.
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/Clock.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskWaitRun.h"
#include "tasks/TaskMngTestSupport.h"

using namespace tasktest;

namespace {

// Each test moves time with clock.AdvanceMs and calls Event_Action by hand where the timer would.
// The last test is the exception: it lets a real timer fire.
class TaskWaitRunTest : public ::testing::Test {
protected:
    // TearDown runs before the members are destroyed, so objects waiting for deferred deletion go
    // while the fake clock and the probe still exist.
    void TearDown() override { RunDeferredDeletes(); }
    ScopedNoTicks noTicks;
    ScopedFakeClock clock;
    CallbackProbe probe;
};

TEST_F(TaskWaitRunTest, PeriodIsTheDelayInWholeMilliseconds) {
    struct Case {
        double seconds;
        int32_t ms;
    };
    // The delay is rounded to the nearest millisecond, not cut: 0.0015 s is 1.5 ms and gives 2,
    // 0.0004 s is 0.4 ms and gives 0. Negative and NaN delays become 0, and 1e12 s stops at the
    // largest int32_t.
    for (const Case& c : {Case{0.5, 500}, Case{0.2, 200}, Case{1.0, 1000}, Case{0.0015, 2}, Case{0.0004, 0},
                          Case{0, 0}, Case{-3, 0}, Case{std::nan(""), 0}, Case{1e12, std::numeric_limits<int32_t>::max()}}) {
        auto waiter = TaskWaitRun::Create(c.seconds, nullptr);
        EXPECT_EQ(waiter->Period(), c.ms) << c.seconds;
        // The widening to int64_t comes before the multiplication, because the clamped period
        // times 1000 does not fit in 32 bits. A delay of 0.5 s is due 500000 microseconds after
        // creation.
        EXPECT_EQ(waiter->DueMicroseconds(), clock.Microseconds() + int64_t(c.ms) * 1000) << c.seconds;
        waiter->Stop();
    }
}

TEST_F(TaskWaitRunTest, StoppedOneMillisecondBeforeItsTimeIsNeverPostedOrRun) {
    struct Case {
        const char* name;
        bool withManager;
    };
    for (const Case& c : {Case{"with manager", true}, Case{"on the main thread", false}}) {
        SCOPED_TRACE(c.name);
        auto mng = TaskMng::Create(1, 5);
        auto task = MakeTask(QStringLiteral("search"), nullptr, &probe);
        auto waiter = TaskWaitRun::Create(0.5, task, c.withManager ? mng : nullptr);
        clock.AdvanceMs(499);
        // A wake-up before the time waits for the rest.
        waiter->Event_Action();
        EXPECT_TRUE(waiter->IsArmed());
        EXPECT_TRUE(waiter->IsTimerActive());
        waiter->Stop();
        EXPECT_FALSE(waiter->IsArmed());
        EXPECT_FALSE(waiter->IsTimerActive());
        // This brings the clock to exactly 500 ms, the time at which the task would have been due.
        // The stopped waiter must ignore the action now and a second later, and a repeated Stop
        // must do no harm.
        clock.AdvanceMs(1);
        waiter->Event_Action();
        waiter->Stop();
        clock.AdvanceMs(1000);
        waiter->Event_Action();
        EXPECT_EQ(mng->PoolSize(), 0);
        EXPECT_FALSE(mng->IsActive());
        EXPECT_FALSE(task->IsFinished());
    }
    // Completion calls can be queued, so they are delivered first. Otherwise an empty probe could
    // just mean that a call had not arrived yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(probe.calls.isEmpty());
}

TEST_F(TaskWaitRunTest, WithManagerPostsTheTaskWhenItsTimeComes) {
    auto mng = TaskMng::Create(1, 5);
    auto task = MakeTask(QStringLiteral("preview"), nullptr, &probe);
    auto waiter = TaskWaitRun::Create(0.2, task, mng);
    clock.AdvanceMs(200);
    waiter->Event_Action();
    EXPECT_FALSE(waiter->IsArmed());
    EXPECT_EQ(mng->PoolSize(), 1);
    EXPECT_TRUE(mng->IsActive());
    ASSERT_TRUE(probe.WaitForCalls(1));
    EXPECT_EQ(probe.calls, QStringList({"preview"}));
    // Stopping or firing again after the hand-over changes nothing.
    waiter->Stop();
    waiter->Event_Action();
    // Once the threads have ended, a second completion call would already be queued, so delivering
    // the events and still counting one call shows that the task was posted once.
    ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probe.calls.size(), 1);
    mng->Update();
}

TEST_F(TaskWaitRunTest, WithoutManagerRunsInsideTheActionOnTheMainThread) {
    QThread* ranOn = nullptr;
    // Starts as a non-null value, so the IsNull check below passes only if the work really ran and
    // was given a null input.
    Variant input(int32_t(5));
    auto task = MakeTask(
        QStringLiteral("spring"),
        [&](FunctionTask&, const Variant& in) {
            ranOn = QThread::currentThread();
            input = in;
            return Variant(int32_t(9));
        },
        &probe);
    auto waiter = TaskWaitRun::Create(1.0, task);
    clock.AdvanceMs(1000);
    waiter->Event_Action();
    // Already finished when Event_Action returns, because the work ran inside that call. The
    // completion call is still waited for separately.
    EXPECT_TRUE(task->IsFinished());
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_TRUE(input.IsNull());
    ASSERT_TRUE(probe.WaitForCalls(1));
}

TEST_F(TaskWaitRunTest, WithoutTaskDoesNothingWhenItFires) {
    auto mng = TaskMng::Create(1, 5);
    auto waiter = TaskWaitRun::Create(0.1, nullptr, mng);
    EXPECT_FALSE(waiter->IsArmed());
    clock.AdvanceMs(100);
    waiter->Event_Action();
    EXPECT_EQ(mng->PoolSize(), 0);
}

// The test keeps weak pointers only, so the waiter's hold on itself is all that keeps it alive
// between creation and firing.
TEST_F(TaskWaitRunTest, HoldsItselfUntilFiredOrStopped) {
    std::weak_ptr<TaskWaitRun> fired = TaskWaitRun::Create(0.5, MakeTask(QStringLiteral("a"), nullptr));
    std::weak_ptr<TaskWaitRun> stopped = TaskWaitRun::Create(0.5, MakeTask(QStringLiteral("b"), nullptr));
    ASSERT_FALSE(fired.expired());
    ASSERT_FALSE(stopped.expired());
    clock.AdvanceMs(500);
    // The temporary shared pointer from lock() lives to the end of this statement. The waiter
    // therefore survives its own action and expires right after it.
    fired.lock()->Event_Action();
    EXPECT_TRUE(fired.expired());
    stopped.lock()->Stop();
    EXPECT_TRUE(stopped.expired());
}

TEST_F(TaskWaitRunTest, RealTimerHandsTheTaskOver) {
    auto task = MakeTask(QStringLiteral("now"), nullptr, &probe);
    // With a delay of 0 the due time equals the creation time, so the task can be handed over
    // although the fake clock is never advanced.
    std::weak_ptr<TaskWaitRun> weak = TaskWaitRun::Create(0, task);
    ASSERT_TRUE(probe.WaitForCalls(1));
    EXPECT_TRUE(task->IsFinished());
    RunDeferredDeletes();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
