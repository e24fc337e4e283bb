#include "foundation/Math.h"

#include <algorithm>
#include <cmath>

namespace Math {
int32_t Between(int32_t value, int32_t low, int32_t high) {
    // Doubles hold every Int32 exactly, so the result converts back without loss.
    return int32_t(std::max(std::min(double(value), double(high)), double(low)));
}

int32_t BetweenInt(int32_t value, int32_t low, int32_t high) { return Between(value, low, high); }

double BetweenDbl(double value, double low, double high) {
    if (std::isnan(value)) return low;
    return std::max(std::min(value, high), low);
}
}  // namespace Math
