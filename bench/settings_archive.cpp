// Writing and reading the archive of a pickup-like dictionary (Int32 key → file path) at 1,000,
// 10,000 and 100,000 entries. Each size runs in a child process of its own, so the peak resident
// size (getrusage ru_maxrss) it reports belongs to that size alone; the growth should be linear.
// Times are the best of a few repetitions.
#include "framework/Dictionary.h"
#include "settings/DictionaryServices.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

long maxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The best time of `work`; `prepare` runs untimed before each repetition (dropping the last
// result there keeps its freeing out of the figures).
double bestMs(int repetitions, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void measure(int entries) {
    const long baseline = maxRssKiB();
    std::vector<QString> paths;
    paths.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i)
        paths.push_back(QStringLiteral("/home/user/Pictures/2024/旅行/IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0')));
    // The dictionary's own insertion cost, for comparison with reading (which inserts as much).
    DictionaryPtr dict;
    const double buildMs = bestMs(5, [&] { dict.reset(); }, [&] {
        dict = NewDictionary();
        for (int i = 0; i < entries; ++i) dict->SetValue(int32_t(i), paths[size_t(i)]);
    });

    QByteArray archive;
    const double writeMs = bestMs(5, [&] { archive.clear(); }, [&] { archive = DictionaryServices::Dictionary_Description(dict); });
    DictionaryPtr back;
    const double readMs = bestMs(5, [&] { back.reset(); }, [&] { back = DictionaryServices::Dictionary_InitDictWithArchive(archive); });
    if (!back || back->Count() != entries) {
        std::fprintf(stderr, "read back %d entries of %d\n", back ? back->Count() : -1, entries);
        _exit(1);
    }
    const long peak = maxRssKiB();
    std::printf("%9d %12lld %10.2f %10.2f %10.1f %10.2f %10.1f %11.1f %11.1f\n", entries,
                static_cast<long long>(archive.size()), buildMs, writeMs, writeMs * 1e6 / entries, readMs,
                readMs * 1e6 / entries, peak / 1024.0,
                (peak - baseline) / 1024.0);
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::printf("%9s %12s %10s %10s %10s %10s %10s %11s %11s\n", "entries", "bytes", "insert ms", "write ms",
                "ns/entry", "read ms",
                "ns/entry", "peak MiB", "growth MiB");
    std::fflush(stdout);
    for (int entries : {1000, 10000, 100000}) {
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            measure(entries);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}
