#include "prefswindow/PrefsNumber.h"

#include <algorithm>
#include <cmath>

#include "framework/Format.h"

namespace PrefsNumber {

double FieldNumber(const QString& text) {
    const double number = Val(text);
    return std::isnan(number) ? 0.0 : number;
}

// The framework's saturating conversion: held at the Int32 limits before the fraction is dropped.
int32_t WholeInt32(double number) { return SaturatedInt32(number); }

int32_t Limited(const QString& text, double lower, double upper) {
    return WholeInt32(std::max(std::min(FieldNumber(text), upper), lower));
}

int32_t Scaled(const QString& text, double factor) { return WholeInt32(FieldNumber(text) * factor); }

}  // namespace PrefsNumber
