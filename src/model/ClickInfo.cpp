#include "model/ClickInfo.h"

#include <cstdlib>

#include "framework/Clock.h"

namespace {
constexpr double kDoubleClickUs = 300000.0;
constexpr double kSpringHoldUs = 1000000.0;

// The per-axis distance. Taken in 64 bits so that points at the far ends of the 32-bit range
// (a drag far outside the control) cannot wrap round into a small difference.
int64_t AxisDistance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }
}  // namespace

ClickInfo::ClickInfo(int32_t x, int32_t y) : FX(x), FY(y), FTimeMS(Microseconds()) {}

bool ClickInfo::IsNear(int32_t x, int32_t y) const {
    return AxisDistance(x, FX) < 2 && AxisDistance(y, FY) < 2;
}

bool ClickInfo::IsDoubleClick(int32_t x, int32_t y) const {
    if (!IsNear(x, y)) return false;
    return Microseconds() - FTimeMS < kDoubleClickUs;
}

bool ClickInfo::IsDrag(int32_t x, int32_t y) const {
    return AxisDistance(x, FX) > 2 || AxisDistance(y, FY) > 2;
}

bool ClickInfo::IsMoved(int32_t x, int32_t y) {
    if (x == FX && y == FY) return false;
    FX = x;
    FY = y;
    return true;
}

bool ClickInfo::IsSpring(int32_t x, int32_t y) {
    if (IsNear(x, y)) return Microseconds() - FTimeMS > kSpringHoldUs;
    FX = x;
    FY = y;
    FTimeMS = Microseconds();
    return false;
}
