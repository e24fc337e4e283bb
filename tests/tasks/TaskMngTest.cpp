// Task managers and their worker threads: posting, one more thread per tick, going idle, the
// progress window's timing and placement, cancelling, results handed between tasks, failures,
// and posts racing the manager's going idle.
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "framework/Clock.h"
#include "framework/Exceptions.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskThread.h"
#include "tasks/WinTaskViewer.h"
#include "tasks/TaskMngTestSupport.h"

using namespace tasktest;

namespace {

// Shared set-up: automatic ticks are off and time is faked, so a test makes each tick by calling
// Update and moves the clock itself. Only the worker threads run freely, and gates hold them where
// a test needs a known state.
class TaskMngTest : public ::testing::Test {
protected:
    void TearDown() override { RunDeferredDeletes(); }

    // Waits for the callbacks and for the threads to end, so that the next tick sees them idle.
    void Drain(const std::shared_ptr<TaskMng>& mng, int callbacks) {
        // The number is the total since the probe was made or last cleared, not the number of new
        // callbacks. A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(probe.WaitForCalls(callbacks)) << probe.calls.join(',').toStdString();
        ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    }
    // Ends the manager's active period, so that its threads are joined when it goes.
    static void MakeIdle(const std::shared_ptr<TaskMng>& mng) {
        // The threads must have ended first, because a tick makes the manager idle only when it
        // finds nothing running.
        ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
        mng->Update();
        EXPECT_FALSE(mng->IsActive());
    }

    ScopedNoTicks noTicks;
    ScopedFakeClock clock;
    CallbackProbe probe;
};

// The worker threads' own behaviour, seen through a manager.
class TaskThreadTest : public TaskMngTest {};

// Threads are made by the first real post, not by Create, so a manager that got only nil or empty
// posts still has a pool of size 0.
TEST_F(TaskMngTest, NewManagerHasNoThreadsTimerOrTasks) {
    auto mng = TaskMng::Create(2, 5);
    EXPECT_EQ(mng->PoolSize(), 0);
    EXPECT_FALSE(mng->IsActive());
    EXPECT_FALSE(mng->IsRunning());
    EXPECT_TRUE(mng->GetCrTask().empty());
    EXPECT_EQ(mng->RunningThreadCount(), 0);
    // Nil and empty posts change nothing.
    mng->AddTask(nullptr);
    mng->AddTasks({});
    EXPECT_EQ(mng->PoolSize(), 0);
    EXPECT_FALSE(mng->IsActive());
}

TEST_F(TaskMngTest, StartsOneMoreThreadPerTickAndClosesWhenIdle) {
    ScopedLog log;
    auto mng = TaskMng::Create(3, 5);
    mng->ThreadID = 7;
    auto gate = std::make_shared<Gate>();
    std::vector<TaskPtr> tasks;
    // The gate keeps every started thread busy with its first task, so the running count can
    // change only through a tick.
    for (int i = 0; i < 6; ++i) tasks.push_back(MakeGatedTask(QStringLiteral("T%1").arg(i), gate, &probe));
    for (const TaskPtr& t : tasks) mng->AddTask(t);

    // The post makes every thread but starts only the first.
    EXPECT_EQ(mng->PoolSize(), 3);
    EXPECT_TRUE(mng->IsActive());
    EXPECT_EQ(mng->RunningThreadCount(), 1);
    EXPECT_TRUE(mng->IsRunning());
    // The post started one thread and each tick adds one: 2, then 3. The third tick finds the pool
    // of three used up and changes nothing.
    for (int expected : {2, 3, 3}) {
        mng->Update();
        EXPECT_EQ(mng->RunningThreadCount(), expected);
        EXPECT_TRUE(mng->IsActive());
    }
    // Two lines, one for each tick that started a thread; neither the first thread nor the third
    // tick writes one.
    EXPECT_EQ(LogMessages(QStringLiteral("TaskMng")).count(QStringLiteral("Activete an additional thread.")), 2);
    EXPECT_TRUE(LogMessages(QStringLiteral("TaskMng")).contains(QStringLiteral("スレッド:ID=7にタスク:T0がポストされました")));

    gate->Open();
    Drain(mng, 6);
    EXPECT_FALSE(mng->IsRunning());
    EXPECT_TRUE(mng->IsActive());  // until the next tick
    mng->Update();
    EXPECT_FALSE(mng->IsActive());
    // The timer exists only during an active period, so callers must expect a null pointer outside
    // it.
    EXPECT_EQ(mng->Timer(), nullptr);
    EXPECT_TRUE(LogMessages(QStringLiteral("TaskMng"))
                    .contains(QStringLiteral("スレッド:ID=7は全てのタスクを終了したため待機状態に入ります")));
    EXPECT_EQ(probe.offMainThread, 0);
    EXPECT_EQ(probe.calls.size(), 6);
}

TEST_F(TaskMngTest, PostAfterIdleMakesNewTimerAndReusesThreads) {
    auto mng = TaskMng::Create(1, 5);
    mng->AddTask(MakeTask(QStringLiteral("A"), nullptr, &probe));
    const double firstOpenTime = mng->TaskViewerOpenTime();
    // The window may open two seconds after the post that made the manager active. The value is in
    // microseconds, and the faked clock stands still between the post and this line, so the sum
    // can be compared directly.
    EXPECT_DOUBLE_EQ(firstOpenTime, Microseconds() + 2'000'000.0);
    Drain(mng, 1);
    mng->Update();
    ASSERT_FALSE(mng->IsActive());

    // The second active period counts its two seconds from its own first post: five seconds later
    // on the clock gives an opening time five seconds later. A value left from the first period
    // would open the window at once.
    clock.AdvanceMs(5000);
    mng->AddTask(MakeTask(QStringLiteral("B"), nullptr, &probe));
    EXPECT_TRUE(mng->IsActive());
    EXPECT_EQ(mng->PoolSize(), 1);
    EXPECT_DOUBLE_EQ(mng->TaskViewerOpenTime(), firstOpenTime + 5'000'000.0);
    Drain(mng, 2);
    EXPECT_EQ(probe.calls, QStringList({"A", "B"}));
    MakeIdle(mng);
}

// A manager nobody keeps lives while it works and ends on the main thread's first event pass
// after its work (or at its tick, whichever comes first); its polling timer goes with it. A user
// who keeps it past its work keeps it active until the tick, and dropping it then ends it at once.
TEST_F(TaskMngTest, DroppedManagerEndsOnTheEventPassAfterItsWork) {
    // The moments at which the user's pointer is let go, relative to the end of the work, the main
    // thread's event pass and the tick. Each has its own path to the end of the manager.
    enum class Drop { WhileWorking, AfterWorkBeforePass, AfterPassStillActive, WhileWorkingThenTick, AfterSecondPost };
    struct Case {
        const char* name;
        Drop drop;
    };
    const Case cases[] = {
        {"dropped while working", Drop::WhileWorking},
        {"dropped after its work, before the event pass", Drop::AfterWorkBeforePass},
        {"dropped after the pass, still active", Drop::AfterPassStillActive},
        {"dropped while working, then its tick", Drop::WhileWorkingThenTick},
        {"dropped while working on a second post", Drop::AfterSecondPost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallbackProbe callbacks;
        auto gate = std::make_shared<Gate>();
        auto mng = TaskMng::Create(1, 5);
        // Watches the manager without keeping it alive; a second shared pointer here would defeat
        // every expiry check below.
        std::weak_ptr<TaskMng> weak = mng;
        mng->AddTask(MakeGatedTask(QStringLiteral("A"), gate, &callbacks));
        // A QPointer turns null when its object is destroyed, so it can tell later that the timer
        // has gone too.
        const QPointer<AutoUpdater> timer(mng->Timer());
        ASSERT_FALSE(timer.isNull());
        int posted = 1;
        if (c.drop == Drop::AfterSecondPost) {
            // The first work ends and its hold goes while the user keeps the manager; a second
            // post holds it again.
            gate->Open();
            ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(mng->IsActive());
            // The first gate is already open, so the second task needs a new one to keep the
            // manager at work.
            gate = std::make_shared<Gate>();
            mng->AddTask(MakeGatedTask(QStringLiteral("B"), gate, &callbacks));
            ++posted;
        }
        // The three cases that drop during work do so here, while the gate is still shut. The
        // event pass that follows must not end the manager, since a task is still running.
        if (c.drop != Drop::AfterWorkBeforePass && c.drop != Drop::AfterPassStillActive) {
            mng.reset();
            QCoreApplication::sendPostedEvents();
            ASSERT_FALSE(weak.expired()) << "it lives while it works";
        }
        // In the cases that dropped early the manager now has only its own hold, and the work is
        // free to end.
        gate->Open();
        // Threads end without an event pass: the hold's release is still queued.
        if (const std::shared_ptr<TaskMng> held = weak.lock()) {
            // The locked pointer lives only inside this if. Kept any longer, it would hold the
            // manager through the switch and the expiry checks would fail.
            ASSERT_TRUE(held->WaitUntilThreadsEnded(kWaitMs));
        }
        switch (c.drop) {
        case Drop::AfterWorkBeforePass:
            // The work is over, but the release is still waiting in the event queue, so the
            // manager outlives this reset until the pass below the switch.
            mng.reset();
            EXPECT_FALSE(weak.expired()) << "held until the main thread has looked";
            break;
        case Drop::AfterPassStillActive:
            // Here the manager's own hold goes first, which leaves the user's pointer as the last
            // one; the reset then ends the manager with no further event pass or tick.
            QCoreApplication::sendPostedEvents();
            EXPECT_TRUE(mng->IsActive()) << "a kept manager stays active until its tick";
            mng.reset();
            EXPECT_TRUE(weak.expired()) << "nothing holds it any more";
            break;
        case Drop::WhileWorkingThenTick:
            ASSERT_FALSE(timer.isNull());
            // The test has no pointer to the manager any more, so it fires the tick through the
            // timer. This comes before the event pass, to show that the tick alone is enough to
            // end it.
            timer->Event_Action();
            EXPECT_TRUE(weak.expired()) << "the tick lets it go";
            break;
        default: break;
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(weak.expired());
        // The timer is checked only after deferred deletes have run, because a QObject deleted
        // that way outlives its owner for a while.
        RunDeferredDeletes();
        EXPECT_TRUE(timer.isNull()) << "the polling timer goes with it";
        EXPECT_EQ(callbacks.calls.size(), posted) << "its callbacks still ran";
        EXPECT_EQ(callbacks.offMainThread, 0);
    }
}

TEST_F(TaskMngTest, ProgressWindowOpensAfterTwoSecondsAtBottomRightAndClosesWhenIdle) {
    auto mng = TaskMng::Create(1, 5);
    mng->ShouldShowTaskViewer = true;
    auto gate = std::make_shared<Gate>();
    auto entered = std::make_shared<Gate>();
    mng->AddTask(MakeGatedTask(QStringLiteral("長い処理"), gate, &probe, Variant(), entered));
    mng->AddTask(MakeTask(QStringLiteral("次"), nullptr, &probe));
    // Waits until the first task is on the thread. Only then is it certain that the window will
    // name it and count one waiting task behind it.
    ASSERT_TRUE(entered->Wait());

    // Just short of the two seconds, so the tick must not open a window; the next 200 ms bring the
    // total to 2100 ms and the following tick opens it.
    clock.AdvanceMs(1900);
    mng->Update();
    EXPECT_EQ(mng->Viewer(), nullptr);
    clock.AdvanceMs(200);
    mng->Update();
    WinTaskViewer* viewer = mng->Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->TaskNameLabel(0)->text(), QStringLiteral("長い処理"));
    EXPECT_EQ(viewer->WaitLabel()->text(), QStringLiteral("処理待ち：1項目"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's right and lower edges each stay 10 pixels inside the available area of the
    // primary screen. The offsets of the area are included, so a panel at the left or top does not
    // upset the sum.
    EXPECT_EQ(viewer->x() + viewer->width() + 10, area.x() + area.width());
    EXPECT_EQ(viewer->y() + viewer->height() + 10, area.y() + area.height());

    // The manager lets go of its window when it becomes idle, while the window itself may still be
    // fading; the QPointer makes it possible to look at it after that.
    QPointer<WinTaskViewer> watched(viewer);
    gate->Open();
    Drain(mng, 2);
    mng->Update();
    EXPECT_EQ(mng->Viewer(), nullptr);
    EXPECT_FALSE(mng->IsActive());
    // It fades out and goes.
    ASSERT_TRUE(watched);
    EXPECT_FALSE(watched->IsShownForFade());
}

TEST_F(TaskMngTest, NoWindowWithoutPermissionOrForInvisibleLeadTask) {
    struct Case {
        const char* name;
        bool allowed;
        bool leadVisible;
    };
    // Each case turns off just one of the two conditions, so a window that opened would show which
    // one is being ignored.
    for (const Case& c : {Case{"not allowed", false, true}, Case{"invisible lead", true, false}}) {
        SCOPED_TRACE(c.name);
        auto mng = TaskMng::Create(1, 5);
        mng->ShouldShowTaskViewer = c.allowed;
        auto gate = std::make_shared<Gate>();
        auto entered = std::make_shared<Gate>();
        auto task = MakeGatedTask(QStringLiteral("A"), gate, nullptr, Variant(), entered);
        // Set before posting, because a thread may take the task as soon as it is in the queue.
        task->SetVisible(c.leadVisible);
        mng->AddTask(task);
        ASSERT_TRUE(entered->Wait());
        // Well past the two seconds, so time cannot be what keeps the window shut.
        clock.AdvanceMs(3000);
        mng->Update();
        EXPECT_EQ(mng->Viewer(), nullptr);
        gate->Open();
        ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
        mng->Update();
        EXPECT_FALSE(mng->IsActive());
    }
}

TEST_F(TaskMngTest, InvisibleLeadTaskLeavesAnOpenWindowAsItWas) {
    auto mng = TaskMng::Create(1, 5);
    mng->ShouldShowTaskViewer = true;
    auto gateA = std::make_shared<Gate>();
    auto gateB = std::make_shared<Gate>();
    auto visibleEntered = std::make_shared<Gate>();
    mng->AddTask(MakeGatedTask(QStringLiteral("見える"), gateA, &probe, Variant(), visibleEntered));
    ASSERT_TRUE(visibleEntered->Wait());
    auto hiddenEntered = std::make_shared<Gate>();
    auto hidden = MakeGatedTask(QStringLiteral("見えない"), gateB, &probe, Variant(), hiddenEntered);
    hidden->SetVisible(false);
    mng->AddTask(hidden);
    clock.AdvanceMs(2500);
    mng->Update();
    WinTaskViewer* viewer = mng->Viewer();
    ASSERT_NE(viewer, nullptr);
    // An invisible task still counts as waiting; only its turn as the lead task is treated
    // differently.
    EXPECT_EQ(viewer->WaitLabel()->text(), QStringLiteral("処理待ち：1項目"));

    gateA->Open();
    ASSERT_TRUE(probe.WaitForCalls(1));
    // The callback of the first task does not prove that the thread has taken the next one, so the
    // test also waits for the hidden task to begin.
    ASSERT_TRUE(hiddenEntered->Wait());
    ASSERT_EQ(mng->GetCrTask().front(), hidden);
    mng->Update();
    EXPECT_EQ(mng->Viewer(), viewer);
    EXPECT_EQ(viewer->TaskNameLabel(0)->text(), QStringLiteral("見える"));
    // Nothing waits any more, yet the label still says one: with an invisible task in the lead,
    // the tick leaves the window's texts alone, both the name and the count.
    EXPECT_EQ(viewer->WaitLabel()->text(), QStringLiteral("処理待ち：1項目"));
    gateB->Open();
    Drain(mng, 2);
    mng->Update();
    EXPECT_EQ(mng->Viewer(), nullptr);
}

TEST_F(TaskMngTest, CancelAllDropsWaitingTasksAndCancelsTheRunningOne) {
    auto mng = TaskMng::Create(1, 5);
    auto gate = std::make_shared<Gate>();
    // Counted on the worker thread and read on the main thread, hence atomic.
    std::atomic<int> queuedRuns{0};
    auto entered = std::make_shared<Gate>();
    auto running = MakeGatedTask(QStringLiteral("R"), gate, &probe, Variant(), entered);
    mng->AddTask(running);
    for (int i = 0; i < 3; ++i) {
        mng->AddTask(MakeTask(
            QStringLiteral("Q%1").arg(i),
            [&queuedRuns](FunctionTask&, const Variant&) {
                ++queuedRuns;
                return Variant();
            },
            &probe));
    }
    // Without this wait the first task could still be in the queue, and the waiting count would be
    // 4 instead of 3.
    ASSERT_TRUE(entered->Wait());
    ASSERT_EQ(mng->GetCrTask().size(), 1u);
    EXPECT_EQ(mng->WaitingCount(), 3);

    mng->CancelAllTask();
    EXPECT_EQ(mng->WaitingCount(), 0);
    EXPECT_TRUE(running->IsCanceled());
    // The gate has not been opened. One callback is expected, that of the running task; the three
    // dropped ones make none.
    Drain(mng, 1);
    // One more event pass, so that a callback wrongly queued for a dropped task would arrive
    // before the list is compared.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probe.calls, QStringList({"R"}));
    EXPECT_EQ(queuedRuns.load(), 0);
    EXPECT_TRUE(running->IsFinished());
    EXPECT_TRUE(running->HasError());
    // A task cancelled while running still ends as finished, but with an error and code 2. A task
    // that throws gets 10000 instead, so the two can be told apart.
    EXPECT_EQ(running->ErrorCode(), 2);
    MakeIdle(mng);
}

// The manager has visible work if a visible task is either on a thread or in the queue; each place
// alone is enough, as the two mixed cases show.
TEST_F(TaskMngTest, OnlyVisibleTasksWaitingOrRunningAreVisibleWork) {
    struct Case {
        const char* what;
        bool runningVisible;
        bool waitingVisible;
        bool visibleWork;
    };
    // The running task and one waiting behind it, each the user's work (visible) or drawing work.
    const Case cases[] = {{"both drawing", false, false, false},
                          {"drawing running, a save waiting", false, true, true},
                          {"a save running, drawing waiting", true, false, true},
                          {"both saves", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mng = TaskMng::Create(1, 5);
        EXPECT_FALSE(mng->HasVisibleWork());
        auto gate = std::make_shared<Gate>();
        auto entered = std::make_shared<Gate>();
        auto running = MakeGatedTask(QStringLiteral("R"), gate, &probe, Variant(), entered);
        running->SetVisible(c.runningVisible);
        auto waiting = MakeTask(QStringLiteral("W"), [](FunctionTask&, const Variant&) { return Variant(); }, &probe);
        waiting->SetVisible(c.waitingVisible);
        mng->AddTask(running);
        mng->AddTask(waiting);
        ASSERT_TRUE(entered->Wait());
        ASSERT_EQ(mng->GetCrTask().size(), 1u);
        EXPECT_EQ(mng->HasVisibleWork(), c.visibleWork);
        EXPECT_TRUE(mng->IsRunning());
        gate->Open();
        // The probe is shared by all cases and Drain counts from its last clearing, so the two
        // calls of the case before would satisfy it at once. Nothing is lost by clearing after the
        // gate opens, since callbacks run only when the main thread handles events.
        probe.calls.clear();
        Drain(mng, 2);
        EXPECT_FALSE(mng->HasVisibleWork());
        MakeIdle(mng);
    }
}

// The look is exact whatever the threads' timing: a thread that has started but not yet taken its
// task is no visible work, and a visible task on its way from the queue to a thread is seen at
// every look until it has run.
TEST_F(TaskMngTest, VisibleWorkIsExactWhileThreadsStartAndTakeTheirTasks) {
    // Repeated because the interesting moments depend on how the threads are scheduled, and one
    // round might miss them.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        auto mng = TaskMng::Create(2, 5);
        // Lets the second thread start with the post itself. No tick is made before the save has
        // run, so otherwise the save would stay behind the gated drawing and the loop below would
        // never end.
        mng->StartWorkersAtOnce = true;
        auto gate = std::make_shared<Gate>();
        auto entered = std::make_shared<Gate>();
        auto drawing = MakeGatedTask(QStringLiteral("D"), gate, &probe, Variant(), entered);
        drawing->SetVisible(false);
        mng->AddTask(drawing);
        // At once: the thread is starting, or holds the drawing.
        EXPECT_FALSE(mng->HasVisibleWork());
        ASSERT_TRUE(entered->Wait());
        EXPECT_FALSE(mng->HasVisibleWork());

        std::atomic<bool> saved{false};
        auto save = MakeTask(
            QStringLiteral("S"),
            [&saved](FunctionTask&, const Variant&) {
                saved.store(true);
                return Variant();
            },
            &probe);
        save->SetVisible(true);
        mng->AddTask(save);
        // A second thread starts for the save and takes it; a look made before the save ran
        // (saved still false after it) sees it.
        bool seenAtEveryLook = true;
        for (;;) {
            // The look must come before the flag is read. If the flag is still false afterwards,
            // the save had not run at the time of the look, so the look had to see it. In the
            // opposite order the save could finish in between and a correct false would count as a
            // miss.
            const bool visible = mng->HasVisibleWork();
            if (saved.load()) break;
            seenAtEveryLook = seenAtEveryLook && visible;
        }
        EXPECT_TRUE(seenAtEveryLook);
        gate->Open();
        Drain(mng, 2);
        EXPECT_FALSE(mng->HasVisibleWork());
        probe.calls.clear();
        MakeIdle(mng);
    }
}

TEST_F(TaskThreadTest, TaskCancelledWhileQueuedIsSkipped) {
    ScopedLog log;
    auto mng = TaskMng::Create(1, 5);
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> skippedRan{false};
    auto entered = std::make_shared<Gate>();
    mng->AddTask(MakeGatedTask(QStringLiteral("first"), gate, &probe, Variant(), entered));
    ASSERT_TRUE(entered->Wait());
    auto skipped = MakeTask(
        QStringLiteral("skipped"),
        [&skippedRan](FunctionTask&, const Variant&) {
            skippedRan = true;
            return Variant();
        },
        &probe);
    mng->AddTask(skipped);
    mng->AddTask(MakeTask(QStringLiteral("last"), nullptr, &probe));
    // Cancelled while the only thread is held at the gate, so the task is certainly still in the
    // queue.
    skipped->ReqCancel();
    gate->Open();
    // Two callbacks for three posted tasks: the skipped one never calls back. It is not marked
    // finished either, so an owner cannot rely on either sign for a task cancelled this early.
    Drain(mng, 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probe.calls, QStringList({"first", "last"}));
    EXPECT_FALSE(skippedRan.load());
    EXPECT_FALSE(skipped->IsFinished());
    int execLines = 0;
    // The thread writes one line for each task it executes; the log must name no execution of the
    // skipped task and hold two such lines in all.
    for (const QString& line : LogMessages(QStringLiteral("TaskThread"))) {
        EXPECT_FALSE(line.endsWith(QStringLiteral(" : exec task : skipped"))) << line.toStdString();
        if (line.contains(QStringLiteral(" : exec task : "))) ++execLines;
    }
    EXPECT_EQ(execLines, 2);
    MakeIdle(mng);
}

TEST_F(TaskThreadTest, ThreadHandsEachResultToItsNextTaskAndStartsAgainWithNil) {
    auto mng = TaskMng::Create(1, 5);
    auto gate = std::make_shared<Gate>();
    std::vector<Variant> inputs;
    std::mutex inputsMutex;
    // Makes a task that stores the input it was given and returns a fixed result, so each result
    // can be followed into the next task. The inputs are stored on the worker thread, hence the
    // mutex.
    auto record = [&](const QString& name, Variant result) {
        return MakeTask(
            name,
            [&, result](FunctionTask&, const Variant& input) {
                std::lock_guard lock(inputsMutex);
                inputs.push_back(input);
                return result;
            },
            &probe);
    };
    mng->AddTask(MakeGatedTask(QStringLiteral("A"), gate, &probe, Variant(int32_t(42))));
    mng->AddTask(record(QStringLiteral("B"), Variant(QStringLiteral("b"))));
    mng->AddTask(record(QStringLiteral("C"), Variant()));
    gate->Open();
    // Waits for the thread to end, so that the next post begins a new run rather than extending
    // this one.
    Drain(mng, 3);
    mng->AddTask(record(QStringLiteral("D"), Variant()));
    Drain(mng, 4);
    std::lock_guard lock(inputsMutex);
    // The first task does not record, so the entries belong to B, C and D: B receives 42 from A, C
    // receives the text from B, and D starts a new run with null.
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].Int32Value(), 42);
    EXPECT_EQ(inputs[1].StringValue(), QStringLiteral("b"));
    EXPECT_TRUE(inputs[2].IsNull());
    MakeIdle(mng);
}

TEST_F(TaskThreadTest, ThrowingTaskFinishesWithCode10000AndTheThreadGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> raise;
    };
    const std::vector<Case> cases = {
        {"framework exception", [] { throw RuntimeException(QStringLiteral("boom")); }},
        {"standard exception", [] { throw std::runtime_error("boom"); }},
        {"anything", [] { throw 3; }},
    };
    auto mng = TaskMng::Create(1, 5);
    // A running total, since the probe keeps its calls over all three cases: 2, 4, then 6.
    int expectedCalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto thrower = MakeTask(
            QStringLiteral("throw"),
            [raise = c.raise](FunctionTask&, const Variant&) -> Variant {
                raise();
                return Variant(int32_t(1));
            },
            &probe);
        auto next = MakeTask(
            QStringLiteral("next"), [](FunctionTask&, const Variant& input) { return Variant(input.IsNull()); },
            &probe);
        // Posted as one batch, so that the second task directly follows the failing one on the
        // same thread and receives what it hands on.
        mng->AddTasks({thrower, next});
        expectedCalls += 2;
        Drain(mng, expectedCalls);
        EXPECT_TRUE(thrower->IsFinished());
        EXPECT_TRUE(thrower->HasError());
        EXPECT_EQ(thrower->ErrorCode(), 10000);
        // The exception leaves the task before its return statement, so the result stays null and
        // the value 1 is never seen.
        EXPECT_TRUE(thrower->ResultOfTask().IsNull());
        EXPECT_TRUE(next->IsFinished());
        EXPECT_EQ(next->ErrorCode(), 0);
        // The failed task hands nil on.
        EXPECT_TRUE(next->ResultOfTask().BooleanValue());
        EXPECT_TRUE(mng->GetCrTask().empty());
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probe.calls.count(QStringLiteral("throw")), 3);
    EXPECT_EQ(probe.calls.count(QStringLiteral("next")), 3);
    MakeIdle(mng);
}

TEST_F(TaskThreadTest, TasksRunInPriorityOrderOnOneThread) {
    auto mng = TaskMng::Create(1, 5);
    auto gate = std::make_shared<Gate>();
    auto entered = std::make_shared<Gate>();
    mng->AddTask(MakeGatedTask(QStringLiteral("gate"), gate, &probe, Variant(), entered));
    // Holds the only thread until all five tasks are queued; otherwise A could run before C was
    // even posted.
    ASSERT_TRUE(entered->Wait());
    struct Post {
        const char* name;
        int32_t priority;
    };
    for (const Post& p : {Post{"A", 0}, Post{"B", 0}, Post{"C", 5}, Post{"D", 5}, Post{"E", -1}}) {
        auto t = MakeTask(QString::fromUtf8(p.name), nullptr, &probe);
        t->SetTaskPriority(p.priority);
        mng->AddTask(t);
    }
    gate->Open();
    Drain(mng, 6);
    // With one thread the callbacks come in the order of the runs: the task already running, then
    // priority 5, 0 and -1, each level in posting order. A higher priority does not interrupt a
    // running task.
    EXPECT_EQ(probe.calls, QStringList({"gate", "C", "D", "A", "B", "E"}));
    MakeIdle(mng);
}

// Posting threads race the main thread's ticks, which make the manager idle whenever they find
// nothing running: no posted task may be lost, and each one calls back exactly once.
TEST_F(TaskMngTest, PostsRacingIdleClosingAreNeverLost) {
    constexpr int kPosters = 8;
    constexpr int kTasksEach = 250;
    constexpr int kTotal = kPosters * kTasksEach;
    // One thread gives the most chances to run dry; three add workers that take from the queue and
    // end side by side.
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        CallbackProbe counter;
        auto mng = TaskMng::Create(threads, 5);
        Counter ran;
        std::atomic<int> postersDone{0};
        std::vector<std::thread> posters;
        for (int p = 0; p < kPosters; ++p) {
            posters.emplace_back([&, p] {
                for (int i = 0; i < kTasksEach; ++i) {
                    auto task = std::make_shared<FunctionTask>(
                        [&ran](FunctionTask&, const Variant&) {
                            ran.Add();
                            return Variant();
                        },
                        QStringLiteral("P%1-%2").arg(p).arg(i));
                    mng->AddTask(task);
                    // Let the workers run dry now and then, so that the ticks find them idle.
                    if (i % 16 == 0) {
                        for (int y = 0; y < 200; ++y) std::this_thread::yield();
                    }
                }
                ++postersDone;
            });
        }
        int ticks = 0;
        // The main thread ticks without pause while others post, so a tick can find the manager
        // idle at the very moment a new task comes in.
        while (postersDone.load() < kPosters) {
            mng->Update();
            ++ticks;
            QCoreApplication::sendPostedEvents();
        }
        for (std::thread& t : posters) t.join();
        // No tick from here on: whatever was posted must run by itself.
        EXPECT_TRUE(ran.WaitFor(kTotal)) << "ran " << ran.Count() << " of " << kTotal << ", ticks: " << ticks;
        ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
        mng->Update();
        EXPECT_FALSE(mng->IsActive());
        EXPECT_FALSE(mng->IsRunning());
        QCoreApplication::sendPostedEvents();
        RunDeferredDeletes();
    }
}

TEST_F(TaskMngTest, CallbacksOfRacingPostsRunOnceOnTheMainThread) {
    constexpr int kPosters = 4;
    constexpr int kTasksEach = 100;
    auto mng = TaskMng::Create(2, 5);
    // Tasks and callbacks are made on the main thread, as owners do; other threads post them.
    std::vector<std::vector<TaskPtr>> batches(kPosters);
    for (int p = 0; p < kPosters; ++p) {
        for (int i = 0; i < kTasksEach; ++i)
            batches[size_t(p)].push_back(MakeTask(QStringLiteral("%1:%2").arg(p).arg(i), nullptr, &probe));
    }
    std::atomic<int> postersDone{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            // Each poster only reads its own batch, and the batches are complete before the first
            // thread starts, so they need no lock.
            for (const TaskPtr& task : batches[size_t(p)]) mng->AddTask(task);
            ++postersDone;
        });
    }
    while (postersDone.load() < kPosters) {
        mng->Update();
        // Callbacks are delivered by the main thread's event loop, so it has to keep turning while
        // the posters work.
        QCoreApplication::processEvents();
    }
    for (std::thread& t : posters) t.join();
    ASSERT_TRUE(probe.WaitForCalls(kPosters * kTasksEach));
    // Another pass after the expected number has been reached, so that a callback delivered twice
    // would raise the count above 400.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probe.calls.size(), kPosters * kTasksEach);
    EXPECT_EQ(probe.offMainThread, 0);
    QStringList sorted = probe.calls;
    // The names are unique, so 400 calls that are still 400 without duplicates mean that each task
    // called back exactly once.
    sorted.removeDuplicates();
    EXPECT_EQ(sorted.size(), kPosters * kTasksEach);
    ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    mng->Update();
    EXPECT_FALSE(mng->IsActive());
}

}  // namespace
