/*
 * Exercises single task objects: running them, canceling and stopping them, storing their
 * parameters and making copies. Most tests attach a recorder through MakeTask, call Run directly
 * and then call DeliverQueuedCalls, because the finish callback is queued and reaches the recorder
 * only when the event loop's calls are delivered. The archive and copy tests use a small edit step
 * whose class is registered by name while a guard object lives. The last test moves Run to a
 * second thread while the main thread reads the task's state and cancels it.
 */
#include "tasks/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "TaskTestSupport.h"
#include "framework/Exceptions.h"
#include "settings/ArchiveService.h"
#include "settings/DictionaryServices.h"
#include "tasks/TaskClasses.h"
#include "tasks/TaskGroup.h"

using TaskTest::CallbackFor;
using TaskTest::DeliverQueuedCalls;
using TaskTest::MakeTask;

namespace {

// An editing step standing in for the archivable task kinds: its parameters go to the archive.
class TTestEditStep : public Task {
public:
    // Has to equal the name that RegisteredEditStep registers, or the copy test would find no
    // class to make.
    QString ClassName() const override { return QStringLiteral("TTestEditStep"); }
    int32_t Amount = 0;
    QString Mode;
    // Not archived; it counts restores, so a test can tell a restore from defaults from no restore
    // at all.
    int32_t InitCalls = 0;

protected:
    Variant RunTask(const Variant& input) override { return input.Int32Value() + Amount; }
    DictionaryPtr ArchiveTask() override {
        auto dict = NewDictionary();
        dict->SetValue("Amount", Amount);
        dict->SetValue("Mode", Mode);
        return dict;
    }
    void InitTaskWithArchive(const DictionaryPtr& dict) override {
        ++InitCalls;
        // The fallback -1 differs from the member's initial 0, so a restore from an empty
        // dictionary leaves a visible trace.
        Amount = dict->Lookup("Amount", -1).Int32Value();
        Mode = dict->Lookup("Mode", "").StringValue();
    }
    // Opts in to restoring. A plain Task leaves this alone, and its InitWithArchive accepts even
    // text that is no archive.
    bool HandlesInitTaskWithArchive() const override { return true; }
};

// Registers the test step by name for the length of a test.
struct RegisteredEditStep {
    RegisteredEditStep() {
        ArchiveService::RegisterClass(
            "TTestEditStep", {{0, [](const std::vector<Variant>&) -> ObjectPtr {
                                   return std::make_shared<TTestEditStep>();
                               }}});
        TaskClasses::RegisterArchiveClasses();
    }
    // Takes back only the test step's name; what TaskClasses::RegisterArchiveClasses added is not
    // undone here.
    ~RegisteredEditStep() { ArchiveService::UnregisterClass("TTestEditStep"); }
};

}  // namespace

TEST(Task, FreshTaskStateAndIcons) {
    Task task;
    EXPECT_EQ(task.GetStates(), QStringLiteral("待機中..."));
    EXPECT_EQ(task.GetProgress(), 0);
    EXPECT_TRUE(task.Visible());
    EXPECT_FALSE(task.IsFinished() || task.HasError() || task.IsCanceled());
    EXPECT_EQ(task.ErrorCode(), 0);
    EXPECT_TRUE(task.ResultOfTask().IsNull());
    EXPECT_EQ(task.LogSender(), QStringLiteral("Task:"));

    PicturePtr a = task.GetIcon();
    PicturePtr b = task.GetIcon();
    ASSERT_TRUE(a && b);
    // Compares the pointers, not the pixels: two calls have to hand out two picture objects.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Width(), 32);
    EXPECT_EQ(a->Height(), 32);
    EXPECT_EQ(a->Image().pixel(5, 5), qRgb(255, 255, 255));
}

// One row of the table below. The error code and the error flag are separate columns because they
// can disagree: a canceled task whose work resets the code to 0 still reports an error.
struct RunCase {
    const char* name;
    bool cancelFirst;
    FunctionTask::Work work;
    int32_t errorCode;
    bool hasError;
    Variant result;
};

class TaskRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(TaskRun, FinishesOnceWithItsCodeAndCallsBackOnTheMainThread) {
    const RunCase& c = GetParam();
    CallbackRecorder recorder;
    auto task = MakeTask("T", &recorder, c.work);
    if (c.cancelFirst) task->ReqCancel();

    Variant result;
    // The input is 41, so the ResultOfInput row returns 42. Rows whose work throws must not let
    // the exception out of Run; it becomes code 10000 with a nil result.
    EXPECT_NO_THROW(result = task->Run(Variant(int32_t(41))));

    EXPECT_TRUE(task->IsFinished());
    EXPECT_EQ(task->ErrorCode(), c.errorCode);
    EXPECT_EQ(task->HasError(), c.hasError);
    EXPECT_EQ(task->IsCanceled(), c.cancelFirst);
    // The type is checked as well, so that a value that merely compares equal under another type
    // does not pass.
    EXPECT_TRUE(result.Equals(c.result) && result.VarType() == c.result.VarType());
    EXPECT_TRUE(task->ResultOfTask().Equals(c.result));

    EXPECT_TRUE(recorder.calls.isEmpty()) << "the callback waits for the event loop";
    DeliverQueuedCalls();
    // The second delivery would bring out a callback that was queued twice or queued again during
    // the first.
    DeliverQueuedCalls();
    EXPECT_EQ(recorder.calls, QStringList{"T"});
    EXPECT_EQ(recorder.offMainThread, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskRun,
    ::testing::Values(
        RunCase{"NoWorkGivesNil", false, nullptr, 0, false, Variant()},
        RunCase{"ResultOfInput", false, [](FunctionTask&, const Variant& in) { return Variant(in.Int32Value() + 1); },
                0, false, Variant(int32_t(42))},
        RunCase{"NothingToWork", false,
                [](FunctionTask& t, const Variant&) {
                    // An error code set by the work does not discard its result: the row expects
                    // code 4 together with "partial".
                    t.SetErrorCode(Task::ErrNothingToWork);
                    return Variant("partial");
                },
                4, true, Variant("partial")},
        RunCase{"FrameworkException", false,
                [](FunctionTask&, const Variant&) -> Variant { throw IllegalCastException("bad input"); }, 10000, true,
                Variant()},
        RunCase{"StandardException", false,
                [](FunctionTask&, const Variant&) -> Variant { throw std::runtime_error("boom"); }, 10000, true,
                Variant()},
        RunCase{"CanceledStillRuns", true, [](FunctionTask& t, const Variant&) { return Variant(t.IsCanceled()); }, 2,
                true, Variant(true)},
        RunCase{"CanceledKindClearsCode", true,
                [](FunctionTask& t, const Variant&) {
                    // The cancel request came before Run, yet the work is still called and may
                    // overwrite the code. The code ends at 0, while HasError stays true because of
                    // the cancel.
                    t.SetErrorCode(0);
                    return Variant();
                },
                0, true, Variant()}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(Task, CancelAfterFinishMarksFailureButCallsBackNoMore) {
    CallbackRecorder recorder;
    bool canceledEvent = false;
    auto task = MakeTask("T", &recorder);
    task->OnCanceled = [&](FunctionTask&) { canceledEvent = true; };
    task->Run(Variant());
    DeliverQueuedCalls();
    ASSERT_EQ(recorder.calls.size(), 1);

    // The task has already finished and called back once. The late request still fires OnCanceled
    // and sets code 2, but the call count has to stay at 1.
    task->ReqCancel();
    DeliverQueuedCalls();
    EXPECT_TRUE(canceledEvent);
    EXPECT_TRUE(task->IsCanceled());
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), 2);
    EXPECT_EQ(recorder.calls.size(), 1);
}

TEST(Task, StopRequestIsTheKindsAnswer) {
    Task plain;
    EXPECT_FALSE(plain.ReqStop());
    FunctionTask agreeing;
    int asked = 0;
    // Counts the question and agrees in one expression: the first call makes asked 1, and 1 > 0 is
    // true.
    agreeing.OnStopped = [&](FunctionTask&) { return ++asked > 0; };
    EXPECT_TRUE(agreeing.ReqStop());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(agreeing.IsCanceled() || agreeing.HasError()) << "a stop request sets no flag";
}

TEST(Task, ArchiveAndInitWithArchive) {
    // No parameters: empty archive; a kind that restores nothing does not even read the text.
    Task plain;
    EXPECT_TRUE(plain.Archive().isEmpty());
    EXPECT_NO_THROW(plain.InitWithArchive("\x01\x02 not an archive"));

    TTestEditStep step;
    step.Amount = 7;
    step.Mode = QStringLiteral("明るさ");
    const QByteArray text = step.Archive();
    ASSERT_FALSE(text.isEmpty());
    TTestEditStep back;
    back.InitWithArchive(text);
    EXPECT_EQ(back.Amount, 7);
    EXPECT_EQ(back.Mode, QStringLiteral("明るさ"));
    // An empty text restores from an empty dictionary (the defaults of the kind).
    TTestEditStep empty;
    empty.InitWithArchive(QByteArray());
    EXPECT_EQ(empty.Amount, -1);
    EXPECT_EQ(empty.InitCalls, 1);
}

TEST(Task, CopyRemakesTheClassWithItsParametersOnly) {
    RegisteredEditStep registered;
    CallbackRecorder recorder;
    auto step = std::make_shared<TTestEditStep>();
    step->Amount = 5;
    step->Mode = QStringLiteral("Sharpen");
    step->SetTaskName("Edit");
    step->SetTaskPriority(9);
    step->SetVisible(false);
    step->SetOnFinish(CallbackFor(recorder, "Edit"));
    // Leaves the original finished with result 6 (1 + 5), so the checks on the copy would notice
    // any run state carried over.
    step->Run(Variant(int32_t(1)));

    TaskPtr copy = step->Copy();
    auto copied = std::dynamic_pointer_cast<TTestEditStep>(copy);
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, step);
    EXPECT_EQ(copied->Amount, 5);
    EXPECT_EQ(copied->Mode, QStringLiteral("Sharpen"));
    // Everything else starts afresh.
    EXPECT_TRUE(copied->TaskName().isEmpty());
    EXPECT_EQ(copied->TaskPriority(), 0);
    EXPECT_TRUE(copied->Visible());
    EXPECT_FALSE(copied->OnFinish());
    EXPECT_FALSE(copied->IsFinished());
    EXPECT_TRUE(copied->ResultOfTask().IsNull());
    // 10 + 5 shows that the copy really computes with the restored Amount.
    EXPECT_EQ(copied->Run(Variant(int32_t(10))).Int32Value(), 15);

    // A group archives nothing: its copy is a new empty group.
    auto group = std::make_shared<TaskGroup>();
    group->AddTaskToGroup(step);
    auto groupCopy = std::dynamic_pointer_cast<TaskGroup>(group->Copy());
    ASSERT_TRUE(groupCopy);
    // The original group holds one member, so 0 shows that members are not carried over.
    EXPECT_EQ(groupCopy->MemberCount(), 0);
    EXPECT_EQ(groupCopy->TCount(), 0);
}

TEST(Task, CopyGivesNullWhenTheClassCannotBeMadeAgain) {
    // FunctionTask is not in the class registry; a task not held by a shared pointer cannot be
    // archived at all.
    auto adHoc = MakeTask("adhoc");
    EXPECT_EQ(adHoc->Copy(), nullptr);
    TTestEditStep onStack;
    EXPECT_EQ(onStack.Copy(), nullptr);
}

TEST(Task, RunsOnAWorkerWhileTheMainThreadReadsAndCancels) {
    CallbackRecorder recorder;
    std::atomic<bool> started{false};
    auto task = MakeTask("worker", &recorder, [&](FunctionTask& t, const Variant&) {
        started = true;
        int32_t step = 0;
        while (!t.IsCanceled()) {
            // Cycles through 0 to 100: step 100 gives 100 and step 101 starts again at 0.
            t.SetProgress(step % 101);
            t.SetTaskInfo(QStringLiteral("処理中 %1").arg(step++));
            std::this_thread::yield();
        }
        return Variant(step);
    });
    // The thread holds its own shared pointer to the task. The work refers to the local started
    // flag, so the join has to come before this test returns.
    std::thread worker([task] { task->Run(Variant()); });
    while (!started) std::this_thread::yield();
    // Reads while the worker keeps writing. The checks are EXPECT, not ASSERT: an early return
    // would destroy a joinable thread, which ends the process.
    for (int i = 0; i < 200; ++i) {
        EXPECT_GE(task->GetProgress(), 0);
        EXPECT_FALSE(task->GetStates().isEmpty());
        (void)task->TaskName();
    }
    // The work loops until it sees this request; without it the join would never return.
    task->ReqCancel();
    worker.join();
    EXPECT_TRUE(task->IsFinished());
    EXPECT_EQ(task->ErrorCode(), 2);
    DeliverQueuedCalls();
    EXPECT_EQ(recorder.calls, QStringList{"worker"});
    // Run ended on the worker thread, yet the callback has to arrive on the main thread.
    EXPECT_EQ(recorder.offMainThread, 0);
}
