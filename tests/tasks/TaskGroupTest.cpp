/*
 * Checks a task that runs a list of member tasks in order as if they were one. A member's result
 * is the next one's input, and the first error code or cancellation ends the chain and becomes the
 * group's own code. Name, progress and states follow the member at work, so the tests read them
 * from inside that member. Completion calls are queued for the main thread and have to be drained
 * before the recorder is read. Members are added before the run, as a running or failed group
 * ignores new ones.
 */
#include "tasks/TaskGroup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "TaskTestSupport.h"
#include "framework/Exceptions.h"

using TaskTest::DeliverQueuedCalls;
using TaskTest::MakeTask;

namespace {

// A member that appends its name to the text it receives, or fails in the way its case asks.
struct Member {
    QString name;
    bool visible = true;
    int32_t errorCode = 0;  // set by the member's work; -1 throws
    int32_t priority = 0;
};

// One run and all it must leave behind. finalName is the group's name followed by the last visible
// member that was reached, so an invisible last member leaves the one before it in the name.
struct ChainCase {
    const char* name;
    std::vector<Member> members;
    int32_t groupCode;
    Variant result;
    QStringList ran;        // members whose work ran, in order
    QStringList callbacks;  // completion calls after the run, in order
    QString finalName;
};

class TaskGroupChain : public ::testing::TestWithParam<ChainCase> {};

}  // namespace

// The input is ">" and a member appends its name, so A, B and C give ">ABC". If B fails with 102,
// C does not run, the result is a null Variant and the group's code is 102. B did run, so its
// completion call still comes, between those of A and the group.
TEST_P(TaskGroupChain, PassesResultsAndStopsAtTheFirstFailure) {
    const ChainCase& c = GetParam();
    CallbackRecorder recorder;
    QStringList ran;
    auto group = std::make_shared<TaskGroup>();
    group->SetTaskName("G");
    group->SetOnFinish(TaskTest::CallbackFor(recorder, "G"));
    std::vector<TaskPtr> members;
    for (const Member& m : c.members) {
        auto task = MakeTask(m.name, &recorder, [&ran, m](FunctionTask& t, const Variant& in) -> Variant {
            ran << m.name;
            // The exception must not get out of Run. The group ends with code 10000 instead, and
            // the member still makes its completion call.
            if (m.errorCode < 0) throw RuntimeException("member failed");
            t.SetErrorCode(m.errorCode);
            return in.StringValue() + m.name;
        });
        task->SetVisible(m.visible);
        task->SetTaskPriority(m.priority);
        members.push_back(task);
        group->AddTaskToGroup(task);
    }

    const Variant result = group->Run(Variant(">"));
    DeliverQueuedCalls();

    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(group->ErrorCode(), c.groupCode);
    EXPECT_EQ(group->HasError(), c.groupCode != 0);
    EXPECT_TRUE(group->IsFinished());
    // The type is compared as well, so that an empty text cannot pass for the null result of a
    // failed run, whatever Equals makes of the two.
    EXPECT_TRUE(result.Equals(c.result) && result.VarType() == c.result.VarType())
        << result.StringValue().toStdString();
    EXPECT_EQ(recorder.calls, c.callbacks);
    EXPECT_EQ(recorder.offMainThread, 0);
    EXPECT_EQ(group->TaskName(), c.finalName);
    EXPECT_EQ(group->MemberCount(), 0) << "a finished group drops its members";
    EXPECT_EQ(group->IsRunning(), c.groupCode != 0) << "a failed run stays marked running";
    // Members run in order, so those from index ran.size() on were not reached. With A and B run,
    // this checks C.
    for (size_t i = c.ran.size(); i < members.size(); ++i) EXPECT_FALSE(members[i]->IsFinished());

    // Members added after a failed run are ignored; after a successful run they are accepted.
    group->AddTaskToGroup(MakeTask("late"));
    EXPECT_EQ(group->MemberCount(), c.groupCode != 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskGroupChain,
    ::testing::Values(
        ChainCase{"Empty", {}, 0, Variant(">"), {}, {"G"}, "G"},
        ChainCase{"ThreeMembers",
                  {{"A"}, {"B"}, {"C"}},
                  0,
                  Variant(">ABC"),
                  {"A", "B", "C"},
                  {"A", "B", "C", "G"},
                  "G:C"},
        ChainCase{"InvisibleLastKeepsName",
                  {{"A"}, {"J", false}},
                  0,
                  Variant(">AJ"),
                  {"A", "J"},
                  {"A", "J", "G"},
                  "G:A"},
        ChainCase{"FileMissingStops",
                  {{"A"}, {"B", true, 102}, {"C"}},
                  102,
                  Variant(),
                  {"A", "B"},
                  {"A", "B", "G"},
                  "G:B"},
        ChainCase{"FirstFails", {{"A", true, 5}, {"B"}}, 5, Variant(), {"A"}, {"A", "G"}, "G:A"},
        ChainCase{"ThrowingMemberFinishesWith10000",
                  {{"A"}, {"B", true, -1}, {"C"}},
                  10000,
                  Variant(),
                  {"A", "B"},
                  {"A", "B", "G"},
                  "G:B"}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// The group's priority is the highest among its own and its members': 1, 7 and 3 give 7, while a
// group set to 9 beforehand stays at 9 when a 7 joins. The null member is left out of both counts.
TEST(TaskGroup, PriorityIsTheHighestOfItsMembersAndNilIsIgnored) {
    TaskGroup group;
    group.AddTaskToGroup(MakeTask("A", nullptr, nullptr, 1));
    group.AddTaskToGroup(MakeTask("B", nullptr, nullptr, 7));
    group.AddTaskToGroup(MakeTask("C", nullptr, nullptr, 3));
    group.AddTaskToGroup(nullptr);
    EXPECT_EQ(group.TaskPriority(), 7);
    EXPECT_EQ(group.MemberCount(), 3);
    EXPECT_EQ(group.TCount(), 3);

    TaskGroup higher;
    higher.SetTaskPriority(9);
    higher.AddTaskToGroup(MakeTask("A", nullptr, nullptr, 7));
    EXPECT_EQ(higher.TaskPriority(), 9);
}

namespace {

// The vectors run in parallel, with one entry per member; tnum is the group's running number seen
// at the same moment as expected.
struct ProgressCase {
    const char* name;
    std::vector<bool> visible;     // one per member
    std::vector<int32_t> percent;  // each member's own progress while it runs
    std::vector<int32_t> expected; // the group's progress seen while each member runs
    std::vector<int32_t> tnum;
};

class TaskGroupProgress : public ::testing::TestWithParam<ProgressCase> {};

}  // namespace

// With n visible members the figure is ((TNum - 1) * 100 + percent) / n, cut to a whole number and
// held within 0 to 100. For two members, the first at 250 gives 125 and reads 100; the second at
// -40 gives 60 / 2 = 30. Without a visible member the running member's percent is taken as it is.
TEST_P(TaskGroupProgress, SpansTheVisibleMembersWithinZeroToHundred) {
    const ProgressCase& c = GetParam();
    auto group = std::make_shared<TaskGroup>();
    group->SetTaskName("X");
    std::vector<int32_t> seen, tnum;
    std::vector<QString> names, states;
    for (size_t i = 0; i < c.visible.size(); ++i) {
        const QString name = QStringLiteral("M%1").arg(i);
        // The work runs after this loop has ended, so i is captured by value. The rest is captured
        // by reference and outlives the run.
        auto task = MakeTask(name, nullptr, [&, i](FunctionTask& t, const Variant&) {
            t.SetProgress(c.percent[i]);
            t.SetTaskInfo(QStringLiteral("状態%1").arg(i));
            seen.push_back(group->GetProgress());
            tnum.push_back(group->TNum());
            names.push_back(group->TaskName());
            states.push_back(group->GetStates());
            // Members cannot join a running group.
            group->AddTaskToGroup(MakeTask("intruder"));
            return Variant();
        });
        task->SetVisible(c.visible[i]);
        group->AddTaskToGroup(task);
    }
    EXPECT_EQ(group->GetProgress(), 0) << "not started";
    group->Run(Variant());
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(tnum, c.tnum);
    for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i], QStringLiteral("状態%1").arg(i));
    for (int32_t p : seen) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    EXPECT_EQ(group->GetProgress(), 0) << "a run that ended normally";
    EXPECT_EQ(group->GetStates(), QString());
    // Still the number of visible members, although the finished group has dropped them. An
    // intruder that had been let in would have raised it.
    EXPECT_EQ(group->TCount(), int32_t(std::count(c.visible.begin(), c.visible.end(), true)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskGroupProgress,
    ::testing::Values(
        // Three visible members, the second at 10 %: 33.33 + 3.33 gives 36.
        ProgressCase{"ThreeVisible", {true, true, true}, {50, 10, 99}, {16, 36, 99}, {1, 2, 3}},
        // Invisible members count neither in the span nor the numbering; one running before the
        // first visible member would give a negative figure and reads 0.
        ProgressCase{"InvisibleAround", {false, true, false}, {70, 40, 80}, {0, 40, 80}, {0, 1, 1}},
        // No visible member: the running member's own progress.
        ProgressCase{"AllInvisible", {false, false}, {30, 60}, {30, 60}, {0, 0}},
        // A member that reports beyond its range does not push the group beyond 100.
        ProgressCase{"MemberOverflows", {true, true}, {250, -40}, {100, 30}, {1, 2}}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST(TaskGroup, CompositeNameAndStatesWhileAMemberRuns) {
    auto group = std::make_shared<TaskGroup>();
    group->SetTaskName("X");
    QString nameDuringB;
    group->AddTaskToGroup(MakeTask("A"));
    group->AddTaskToGroup(MakeTask("B", nullptr, [&](FunctionTask&, const Variant&) {
        nameDuringB = group->TaskName();
        return Variant();
    }));
    group->AddTaskToGroup(MakeTask("C"));
    group->Run(Variant());
    // Has to be noted while B runs, because the name moves on with C. GroupTaskName stays the bare
    // name throughout.
    EXPECT_EQ(nameDuringB, QStringLiteral("X:B"));
    EXPECT_EQ(group->GroupTaskName(), QStringLiteral("X"));
    EXPECT_EQ(group->GetIcon()->Width(), 32) << "no member left: the task icon";
}

// The group runs on a worker because B spins until it is cancelled: run on the main thread, it
// would never return and the cancel request could not be sent.
TEST(TaskGroup, CancelWhileTheSecondMemberRunsEndsTheGroupOnce) {
    CallbackRecorder recorder;
    auto group = std::make_shared<TaskGroup>();
    group->SetOnFinish(TaskTest::CallbackFor(recorder, "G"));
    group->AddTaskToGroup(MakeTask("A", &recorder));
    // B runs on the worker until it notices the cancellation that the main thread sends.
    std::atomic<bool> bStarted{false};
    group->AddTaskToGroup(MakeTask("B", &recorder, [&](FunctionTask& t, const Variant&) {
        bStarted = true;
        while (!t.IsCanceled()) std::this_thread::yield();
        return Variant("stopped");
    }));
    auto c = MakeTask("C", &recorder);
    group->AddTaskToGroup(c);

    std::thread worker([group] { group->Run(Variant()); });
    while (!bStarted) std::this_thread::yield();
    // B is running but has set no info of its own, so the group shows the waiting text.
    EXPECT_EQ(group->GetStates(), QStringLiteral("待機中..."));
    group->ReqCancel();
    // The join comes before the delivery, so that the calls of B and the group are already in the
    // queue when it is drained.
    worker.join();
    DeliverQueuedCalls();

    // The cancel request goes to the member at work. A had already ended, B still reports its end,
    // and the group reports once; C is neither run nor marked as cancelled.
    EXPECT_EQ(recorder.calls, QStringList({"A", "B", "G"}));
    EXPECT_EQ(recorder.offMainThread, 0);
    EXPECT_EQ(group->ErrorCode(), 2);
    EXPECT_TRUE(group->IsCanceled());
    EXPECT_FALSE(c->IsFinished());
    EXPECT_FALSE(c->IsCanceled());
}

TEST(TaskGroup, CanceledWhileQueuedCancelsItsFirstMember) {
    TaskGroup group;
    auto a = MakeTask("A");
    auto b = MakeTask("B");
    group.AddTaskToGroup(a);
    group.AddTaskToGroup(b);
    // No member is running yet, so the request goes to the first in line and the second stays
    // untouched.
    group.ReqCancel();
    EXPECT_TRUE(group.IsCanceled());
    EXPECT_EQ(group.ErrorCode(), 2);
    EXPECT_TRUE(a->IsCanceled());
    EXPECT_FALSE(b->IsCanceled());

    // Run anyway (a worker would skip it): the cancelled first member stops the group.
    EXPECT_TRUE(group.Run(Variant("in")).IsNull());
    EXPECT_EQ(group.ErrorCode(), 2);
    EXPECT_FALSE(b->IsFinished());
}

// After a successful run the members are dropped, so there is none left to pass the request on to.
// The group's own code still changes from 0 to 2.
TEST(TaskGroup, CancelAfterTheLastMemberOnlyMarksTheGroup) {
    auto group = std::make_shared<TaskGroup>();
    auto a = MakeTask("A");
    group->AddTaskToGroup(a);
    group->Run(Variant());
    group->ReqCancel();
    EXPECT_TRUE(group->IsCanceled());
    EXPECT_EQ(group->ErrorCode(), 2);
    EXPECT_FALSE(a->IsCanceled());
}

TEST(TaskGroup, StopRequestAsksTheCurrentMember) {
    TaskGroup group;
    // An empty group has nobody to ask, so the answer is false.
    EXPECT_FALSE(group.ReqStop());
    auto a = MakeTask("A");
    int asked = 0;
    a->OnStopped = [&](FunctionTask&) {
        ++asked;
        return true;
    };
    group.AddTaskToGroup(a);
    group.AddTaskToGroup(MakeTask("B"));
    // Before a run the current member is the first one. Its handler is asked once and its true
    // becomes the group's answer. Unlike ReqCancel, a stop request leaves the group uncancelled.
    EXPECT_TRUE(group.ReqStop());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(group.IsCanceled());
}
