// Dictionary and Format costs at the sizes settings and archives reach.
#include "framework/Dictionary.h"
#include "framework/Format.h"

#include <benchmark/benchmark.h>

// Times Dictionary inserts at three sizes, lookups among 10,000 entries and number formatting; the
// insert keys are built before the timed loop, so making them costs nothing there.
static void BM_DictionaryInsertTextKeys(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<QString> keys;
    keys.reserve(size_t(n));
    for (int i = 0; i < n; ++i) keys.push_back(QStringLiteral("/home/user/Pictures/photo_%1.jpg").arg(i));
    for (auto _ : state) {
        // A new Dictionary each pass makes every insert a new key; its construction and
        // destruction are timed too.
        Dictionary d;
        for (int i = 0; i < n; ++i) d.SetValue(keys[size_t(i)], i);
        benchmark::DoNotOptimize(d.Count());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DictionaryInsertTextKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

static void BM_DictionaryLookup(benchmark::State& state) {
    Dictionary d;
    for (int i = 0; i < 10000; ++i) d.SetValue(QStringLiteral("Key%1").arg(i), i);
    int i = 0;
    for (auto _ : state) {
        // The key differs in case from the stored one ("Key7" stored, "KEY7" asked), and building
        // it is timed; after 9999 the index wraps to 0.
        benchmark::DoNotOptimize(d.Lookup(QStringLiteral("KEY%1").arg(i++ % 10000), 0));
    }
}
BENCHMARK(BM_DictionaryLookup);

static void BM_FormatPattern(benchmark::State& state) {
    double v = 1234.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Format(v, QStringLiteral("##,###,###.00")));
        // Each pass formats another number: 1234.5, then 1235.75.
        v += 1.25;
    }
}
BENCHMARK(BM_FormatPattern);

BENCHMARK_MAIN();
