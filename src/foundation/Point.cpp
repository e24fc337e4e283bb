#include "foundation/Point.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;

// Rounds to single precision. The value passes through a volatile float because GCC 12's
// block vectoriser drops the narrowing when the two coordinates are computed side by side.
double ToSingle(double v) {
    volatile float f = static_cast<float>(v);
    return f;
}
}  // namespace

Point::Point(double x, double y) : X(x), Y(y) {}

void Point::Rotate(int32_t degrees) {
    int32_t d = degrees % 360;
    if (d < 0) d += 360;
    const int32_t q = d / 90;
    const int32_t e = d - 90 * q;
    // Splitting off whole quadrants keeps multiples of 90 degrees exact.
    const double r = ToSingle(e * kPi / 180);
    const double sinR = ToSingle(std::sin(r));
    const double cosR = ToSingle(std::cos(r));
    double s = 0;
    double c = 0;
    switch (q) {
    case 0: s = sinR; c = cosR; break;
    case 1: s = cosR; c = -sinR; break;
    case 2: s = -sinR; c = -cosR; break;
    default: s = -cosR; c = sinR; break;
    }
    const double oldX = X;
    const double oldY = Y;
    X = ToSingle(oldX * c - oldY * s);
    Y = ToSingle(oldX * s + oldY * c);
}

void Point::AddPoint(const Point* other) {
    if (!other) return;
    X += other->X;
    Y += other->Y;
}

double Point::DistFrom(const Point* other) const {
    if (!other) return 0;
    const double dx = X - other->X;
    const double dy = Y - other->Y;
    return std::sqrt(dx * dx + dy * dy);
}

void Point::SubPoint(const Point* other) {
    if (!other) return;
    X -= other->X;
    Y -= other->Y;
}

void Point::MultReal(float factor) {
    X *= static_cast<double>(factor);
    Y *= static_cast<double>(factor);
}

std::shared_ptr<Point> Point::Copy() const {
    return std::make_shared<Point>(X, Y);
}

double Point::GetAngle() const {
    // A negative zero X (Rotate(90) of (1, 0) leaves one) reads as zero, so that a point on the
    // positive y axis answers 90 and not -90.
    const double x = X == 0 ? 0.0 : X;
    const double a = std::atan(Y / x) * 180 / kPi;
    return x < 0 ? a + 180 : a;
}

bool Point::IsEqualTo(const Point* other) const {
    return other && X == other->X && Y == other->Y;
}
