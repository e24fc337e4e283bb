/*
 * Checks the one-shot object that carries a completion callback to the main thread. The tests
 * start executors on the main thread or on workers, drain the queued calls, then look at which
 * callbacks ran and where. The weak pointers from Start show the lifetime: an executor lives until
 * its call has been delivered and is expired afterwards, even when there was nothing to call.
 */
#include "tasks/CallbackExecutor.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

#include "TaskTestSupport.h"

using TaskTest::CallbackFor;
using TaskTest::DeliverQueuedCalls;

TEST(CallbackExecutor, RunsOnceOnTheMainThreadAndThenGoesAway) {
    CallbackRecorder recorder;
    std::weak_ptr<CallbackExecutor> executor = CallbackExecutor::Start(CallbackFor(recorder, "one"));
    EXPECT_FALSE(executor.expired()) << "it holds itself until it fires";
    EXPECT_TRUE(recorder.calls.isEmpty());

    QSignalSpy spy(&recorder, &CallbackRecorder::called);
    ASSERT_TRUE(spy.wait(5000));
    DeliverQueuedCalls();
    EXPECT_EQ(recorder.calls, QStringList{"one"});
    EXPECT_TRUE(executor.expired());

    // An executor that someone keeps fires at most once however often its action is called.
    auto kept = std::make_shared<CallbackExecutor>(CallbackFor(recorder, "kept"));
    // Called by hand, without Start or the event loop, so a count of 1 must come from the
    // executor's own guard.
    kept->Event_Action();
    kept->Event_Action();
    EXPECT_EQ(recorder.Count("kept"), 1);
}

TEST(CallbackExecutor, StartedOnWorkersFireOnTheMainThread) {
    CallbackRecorder recorder;
    std::vector<std::weak_ptr<CallbackExecutor>> executors(8);
    std::vector<KiriCallbackPtr> callbacks;
    for (int i = 0; i < 8; ++i) callbacks.push_back(CallbackFor(recorder, QString::number(i)));
    std::vector<std::thread> workers;
    // The vector already has its eight slots and a worker writes its own one, so no lock is
    // needed.
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&, i] { executors[i] = CallbackExecutor::Start(std::move(callbacks[i])); });
    for (auto& worker : workers) worker.join();
    // The workers have ended, yet nothing has fired: the calls wait until the main thread drains
    // its queue.
    EXPECT_TRUE(recorder.calls.isEmpty());

    DeliverQueuedCalls();
    EXPECT_EQ(recorder.calls.size(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(recorder.Count(QString::number(i)), 1);
    EXPECT_EQ(recorder.offMainThread, 0);
    for (const auto& executor : executors) EXPECT_TRUE(executor.expired());
}

TEST(CallbackExecutor, GoneTargetOrNoCallbackDoesNothingAndIsReleased) {
    auto recorder = std::make_unique<CallbackRecorder>();
    std::weak_ptr<CallbackExecutor> toGone = CallbackExecutor::Start(CallbackFor(*recorder, "late"));
    recorder.reset();  // the window closed before the task finished
    std::weak_ptr<CallbackExecutor> empty = CallbackExecutor::Start(nullptr);
    EXPECT_NO_THROW(DeliverQueuedCalls());
    EXPECT_TRUE(toGone.expired());
    EXPECT_TRUE(empty.expired());
}
