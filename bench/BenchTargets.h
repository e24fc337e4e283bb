#pragma once
// What the timing programs share: the verdict printed beside a figure and whether every target
// held (the program's exit status), and the median of a run's samples.
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Every verdict given (or a miss noted) in this program so far.
inline bool& AllTargetsMet() {
    static bool met = true;
    return met;
}

// "met" or "MISSED"; a miss is remembered for the exit status.
inline const char* Verdict(bool met) {
    AllTargetsMet() = AllTargetsMet() && met;
    return met ? "met" : "MISSED";
}

inline void NoteMissed() { AllTargetsMet() = false; }

// The exit status: 0 when every target held, 2 otherwise.
inline int TargetsExitCode() { return AllTargetsMet() ? 0 : 2; }

// The middle sample (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The machine's load average, printed beside the figures it weighs on.
inline void PrintLoad() {
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, load)) std::printf("load average: %s", line);
        std::fclose(load);
    }
}

}  // namespace bench
