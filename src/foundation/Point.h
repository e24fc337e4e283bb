#pragma once
// A mutable point with double-precision coordinates. Operations change the receiver in place;
// Copy makes an independent object. X and Y are public and freely writable.
//
// Arguments are borrowed: a null pointer is answered as "nothing" (no change, distance 0, not
// equal). Nothing raises. Not thread-safe: one thread at a time uses an object.
//
// Rotate and MultReal keep the framework's single-precision steps: Rotate rounds its factors and
// both results to float, MultReal takes a float factor.
#include <QString>
#include <cstdint>
#include <memory>

#include "framework/Object.h"

class Point : public Object {
public:
    Point() = default;
    Point(double x, double y);

    QString ClassName() const override { return QStringLiteral("Point"); }

    // Rotates about the origin by a whole number of degrees (any sign, any size).
    virtual void Rotate(int32_t degrees);
    virtual void AddPoint(const Point* other);
    // Euclidean distance of (X, Y) from other's (X, Y); 0 for null.
    virtual double DistFrom(const Point* other) const;
    virtual void SubPoint(const Point* other);
    // Scales X and Y about the origin.
    virtual void MultReal(float factor);
    // A new object of the receiver's own class with the same fields.
    virtual std::shared_ptr<Point> Copy() const;
    // Direction of (X, Y) in degrees, -90 up to (not including) 270; NaN for (0, 0).
    virtual double GetAngle() const;
    // Exact comparison of X and Y only; false for null.
    virtual bool IsEqualTo(const Point* other) const;

    double X = 0;
    double Y = 0;
};
