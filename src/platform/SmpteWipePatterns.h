#pragma once
// The SMPTE wipe patterns: for a code of the catalogue, the raw moment at which each point of a
// width x height frame is reached (any scale; the caller normalises it to 0..1), and whether the
// pattern is made of blocks (matrix wipes), whose band is one block's time. Any thread; pure.
#include <cstdint>
#include <functional>

namespace SmpteWipePatterns {

struct Pattern {
    // Point in pixel coordinates (pixel centres at +0.5).
    std::function<double(double x, double y)> at;
    int blocks = 0;  // matrix wipes: the number of distinct steps; 0 for continuous wipes
};

// An empty `at` for a code without a pattern.
Pattern ForCode(int32_t code, double width, double height);

}  // namespace SmpteWipePatterns
