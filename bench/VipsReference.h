#pragma once
// The reference of the editing benchmarks: libvips's command-line tool `vips` (package
// libvips-tools; scripts/bench-picedit.sh installs it when missing) run on the same picture in the
// same run. Both sides are pinned to the same cores (PinToCores, called first in main, before any
// thread starts: the threads and the vips processes inherit the mask) and vips gets
// VIPS_CONCURRENCY = their count. vips reads the picture in its own format (ToVipsFormat:
// `vips copy photo.jpg photo.v` once) and writes `.v`, both in a tmpfs folder (TmpfsFolder), so
// neither side pays a JPEG decode or a disk. A vips time is its whole command: process start,
// reading, the operation and writing.
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace bench::vips {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Whether `vips` is on the path.
inline bool Installed() { return std::system("command -v vips >/dev/null 2>&1") == 0; }

// Pins the calling thread (and so every thread and process started after it) to the first
// `count` cores it may run on (all of them for 0 or more than there are). Answers the cores used.
inline int PinToCores(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 1;
    const int available = CPU_COUNT(&allowed);
    if (count <= 0 || count > available) count = available;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    if (sched_setaffinity(0, sizeof(chosen), &chosen) != 0) return available;
    return taken;
}

// A new folder in /dev/shm (memory), removed by the caller; empty when none can be made.
inline std::string TmpfsFolder(const char* prefix) {
    std::string pattern = std::string("/dev/shm/") + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

// Runs `vips` with the arguments and VIPS_CONCURRENCY = threads; the wall-clock milliseconds of
// the whole command, or -1 when it failed.
inline double Run(const std::vector<std::string>& args, int threads) {
    setenv("VIPS_CONCURRENCY", std::to_string(threads).c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("vips"));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double start = NowMs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "vips", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double ms = NowMs() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// `vips copy photo.jpg photo.v`: the picture in vips's own format, made once before timing.
inline bool ToVipsFormat(const std::string& jpeg, const std::string& vFile, int threads) {
    return Run({"copy", jpeg, vFile}, threads) >= 0;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Times of our side and vips's, taken in turns (which side goes first alternates, so neither always
// meets a warm cache), with the ratio of each pair. A pair where either side failed is left out.
struct Pairs {
    std::vector<double> ours, theirs, ratios;
    Spread Ours() const { return SpreadOf(ours); }
    Spread Theirs() const { return SpreadOf(theirs); }
    Spread Ratio() const { return SpreadOf(ratios); }
    bool Met() const { return !ratios.empty() && Ratio().median <= 1.0; }
};

template <typename Ours, typename Theirs>
Pairs Alternate(int runs, Ours&& ours, Theirs&& theirs) {
    Pairs p;
    for (int i = 0; i < runs; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = ours();
            b = theirs();
        } else {
            b = theirs();
            a = ours();
        }
        if (a < 0 || b < 0) continue;
        p.ours.push_back(a);
        p.theirs.push_back(b);
        p.ratios.push_back(a / b);
    }
    return p;
}

}  // namespace bench::vips
