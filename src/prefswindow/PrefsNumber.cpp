#include "prefswindow/PrefsNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/Format.h"

namespace PrefsNumber {

double FieldNumber(const QString& text) {
    const double number = Val(text);
    return std::isnan(number) ? 0.0 : number;
}

int32_t WholeInt32(double number) {
    if (std::isnan(number)) return 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(number, lowest, highest)));
}

int32_t Limited(const QString& text, double lower, double upper) {
    return WholeInt32(std::max(std::min(FieldNumber(text), upper), lower));
}

int32_t Scaled(const QString& text, double factor) { return WholeInt32(FieldNumber(text) * factor); }

}  // namespace PrefsNumber
