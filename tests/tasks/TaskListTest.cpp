/*
 * Checks the order in which a task list hands out its tasks, how it treats nil tasks and empty
 * batches, and that several threads can post and take at once. The order cases are data: each
 * posts its steps to a fresh list, drains it and compares the names. Separate tests cover taking
 * from both ends of a blocking list, what clearing does to the items, and a race of posters and
 * takers whose results are examined after all threads have been joined.
 */
#include "tasks/TaskList.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "TaskTestSupport.h"

using TaskTest::MakeTask;

namespace {

// One posting step: a single task (AddTask) or a batch (AddTasks). A name of "-" is a nil task.
struct Post {
    std::vector<std::pair<QString, int32_t>> tasks;
    bool batch = false;
};

struct OrderCase {
    const char* name;
    std::vector<Post> posts;
    QStringList expected;
};

// Takes tasks until the list answers null, which leaves it empty. A nil task kept in the list
// would end the loop early and show up as missing names.
QStringList Drain(TaskList& list) {
    QStringList order;
    while (TaskPtr task = list.NextTask()) order << task->TaskName();
    return order;
}

void Apply(TaskList& list, const Post& post) {
    std::vector<TaskPtr> tasks;
    for (const auto& [name, priority] : post.tasks)
        tasks.push_back(name == "-" ? nullptr : MakeTask(name, nullptr, nullptr, priority));
    if (post.batch)
        list.AddTasks(tasks);
    else
        for (const TaskPtr& task : tasks) list.AddTask(task);
}

class TaskListOrder : public ::testing::TestWithParam<OrderCase> {};

}  // namespace

TEST_P(TaskListOrder, HighestPriorityFirstAndPostingOrderAmongEquals) {
    const OrderCase& c = GetParam();
    TaskList list;
    for (const Post& post : c.posts) Apply(list, post);
    // Checked before draining, so a nil task that was counted but never handed out would show
    // here.
    EXPECT_EQ(list.Length(), c.expected.size());
    EXPECT_EQ(Drain(list), c.expected);
    EXPECT_EQ(list.Length(), 0);
    EXPECT_EQ(list.NextTask(), nullptr);
}

// Example for BatchAmongWaiting: A(2) and B(0) wait when X(1), Y(2), Z(0) arrive, so Y goes behind
// A, X between the levels and Z behind B. ExtremePriorities would catch a comparison by
// subtraction, which overflows int32_t. The case names become part of the test names, so they must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskListOrder,
    ::testing::Values(
        OrderCase{"Empty", {}, {}},
        OrderCase{"EqualPrioritiesFirstInFirstOut", {{{{"A", 0}, {"B", 0}, {"C", 0}}}}, {"A", "B", "C"}},
        OrderCase{"HigherGoesAhead", {{{{"A", 0}, {"B", 0}, {"C", 5}}}}, {"C", "A", "B"}},
        OrderCase{"EqualHigherQueuesBehindItsPeer", {{{{"A", 0}, {"B", 0}, {"C", 5}, {"D", 5}}}}, {"C", "D", "A", "B"}},
        OrderCase{"NegativeGoesLast", {{{{"A", 0}, {"B", 0}, {"N", -1}}}}, {"A", "B", "N"}},
        OrderCase{"BatchOnEmptyList", {{{{"X", 3}, {"Y", 1}, {"Z", 3}}, true}}, {"X", "Z", "Y"}},
        OrderCase{"BatchAmongWaiting",
                  {{{{"A", 2}, {"B", 0}}}, {{{"X", 1}, {"Y", 2}, {"Z", 0}}, true}},
                  {"A", "Y", "X", "B", "Z"}},
        OrderCase{"NilTaskIgnored", {{{{"A", 0}, {"-", 0}, {"B", 0}}}}, {"A", "B"}},
        OrderCase{"NilInsideBatchSkipped", {{{{"-", 0}, {"X", 1}, {"-", 0}, {"Y", 2}}, true}}, {"Y", "X"}},
        OrderCase{"EmptyBatch", {{{}, true}, {{{"A", 0}}}}, {"A"}},
        OrderCase{"ExtremePriorities",
                  {{{{"min", INT32_MIN}, {"max", INT32_MAX}, {"zero", 0}, {"max2", INT32_MAX}}}},
                  {"max", "max2", "zero", "min"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(BlockingList, EndsOfTheListAndClear) {
    BlockingList list;
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.Shift(), nullptr);

    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    auto c = std::make_shared<Object>();
    // Push and Append both add at the back and Unshift at the front, which gives a, b, c; Shift
    // then takes a and Pop takes c.
    list.Push(b);
    list.Append(c);
    list.Unshift(a);
    EXPECT_EQ(list.Length(), 3);
    EXPECT_EQ(list.Shift(), a);
    EXPECT_EQ(list.Pop(), c);
    EXPECT_EQ(list.Length(), 1);

    std::weak_ptr<Object> dropped = b;
    // From here the list is the only owner of the middle item, so the weak pointer expires only if
    // Clear really lets it go.
    b.reset();
    list.Clear();
    EXPECT_EQ(list.Length(), 0);
    EXPECT_TRUE(dropped.expired()) << "cleared items are released";
    EXPECT_EQ(list.Pop(), nullptr);
}

TEST(TaskList, ClearDropsTasksWithoutTellingThem) {
    CallbackRecorder recorder;
    TaskList list;
    auto task = MakeTask("queued", &recorder);
    list.AddTask(task);
    list.Clear();
    // Runs callbacks that may have been queued for the main thread; without this an unwanted one
    // would go unnoticed.
    TaskTest::DeliverQueuedCalls();
    EXPECT_EQ(list.NextTask(), nullptr);
    EXPECT_FALSE(task->IsFinished() || task->IsCanceled() || task->HasError());
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(TaskList, ConcurrentPostersAndTakersLoseNothingAndKeepEachPostersOrder) {
    constexpr int kPosters = 3;
    constexpr int kPerPoster = 400;
    constexpr int kTakers = 3;
    TaskList list;
    std::atomic<int> posted{0};
    // Each taker writes only to its own vector, so no lock is needed.
    std::vector<std::vector<QString>> taken(kTakers);

    std::vector<std::thread> threads;
    for (int p = 0; p < kPosters; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerPoster; i += 4) {
                std::vector<TaskPtr> batch;
                for (int k = 0; k < 4; ++k) batch.push_back(MakeTask(QStringLiteral("%1:%2").arg(p).arg(i + k)));
                // Batches alternate between the two ways of posting: i = 0, 8, 16 go through
                // AddTasks, i = 4, 12, 20 one by one.
                if (i % 8 == 0)
                    list.AddTasks(batch);
                else
                    for (const TaskPtr& task : batch) list.AddTask(task);
                posted += 4;
            }
        });
    }
    for (int t = 0; t < kTakers; ++t) {
        threads.emplace_back([&, t] {
            for (;;) {
                // Read before asking for a task. The other way round, the last tasks could arrive
                // between an empty answer and the check, and the taker would leave them behind.
                const bool allPosted = posted.load() == kPosters * kPerPoster;
                TaskPtr task = list.NextTask();
                if (task)
                    taken[t].push_back(task->TaskName());
                else if (allPosted)
                    return;
                else
                    std::this_thread::yield();
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // Every task taken exactly once; each taker sees each poster's tasks in posting order.
    std::map<QString, int> seen;
    for (const auto& names : taken) {
        std::map<int, int> lastOfPoster;
        for (const QString& name : names) {
            ++seen[name];
            const int poster = name.section(':', 0, 0).toInt();
            const int index = name.section(':', 1, 1).toInt();
            auto it = lastOfPoster.find(poster);
            if (it != lastOfPoster.end()) {
                EXPECT_LT(it->second, index) << name.toStdString();
            }
            lastOfPoster[poster] = index;
        }
    }
    EXPECT_EQ(seen.size(), size_t(kPosters * kPerPoster));
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name.toStdString();
    EXPECT_EQ(list.Length(), 0);
}
