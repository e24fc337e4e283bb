// 100,000 trivial tasks through one task manager with 1 and with 4 worker threads: each task is
// posted on its own (AddTask), run and finished; the figure is tasks per second from the first
// post until the last task has run. The extra threads are started as the polling ticks would,
// one per Update, right after the first posts.
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kTasks = 100'000;

struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    void Add() {
        std::lock_guard lock(mutex);
        if (++count == kTasks) cv.notify_all();
    }
    void WaitAll() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return count >= kTasks; });
    }
};

void BM_TrivialTasksThroughOneManager(benchmark::State& state) {
    const int threads = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto done = std::make_shared<Done>();
        std::vector<TaskPtr> tasks;
        tasks.reserve(kTasks);
        for (int i = 0; i < kTasks; ++i) {
            tasks.push_back(std::make_shared<FunctionTask>([done](FunctionTask&, const Variant&) {
                done->Add();
                return Variant();
            }));
        }
        auto mng = TaskMng::Create(threads, 5);
        state.ResumeTiming();

        for (int i = 0; i < kTasks; ++i) {
            mng->AddTask(tasks[size_t(i)]);
            if (i < 64 && mng->RunningThreadCount() < threads) mng->Update();
        }
        done->WaitAll();

        state.PauseTiming();
        mng->WaitUntilThreadsEnded(60'000);
        tasks.clear();
        mng.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTasks);
}
BENCHMARK(BM_TrivialTasksThroughOneManager)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
