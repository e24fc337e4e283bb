#pragma once
// The Int32 limits and clamping. Between answers max(min(value, high), low): the bounds are
// inclusive and crossed bounds (low above high) answer low. Any thread may call.
#include <cstdint>

namespace Math {
constexpr int32_t INTMAX() { return 2147483647; }
constexpr int32_t INTMIN() { return -2147483647 - 1; }
int32_t Between(int32_t value, int32_t low, int32_t high);
// The same function as Between under a second name.
int32_t BetweenInt(int32_t value, int32_t low, int32_t high);
// A value that is not a number answers low.
double BetweenDbl(double value, double low, double high);
}  // namespace Math
