#pragma once
// A mutable rectangle: a Point (its top-left corner) plus a width and a height, all doubles and
// freely writable; nothing keeps W or H non-negative. Point's operations act on the corner only
// (IsEqualTo and DistFrom ignore W and H); Rotate does nothing and GetAngle answers 0.
// Not thread-safe: one thread at a time uses an object. Nothing raises.
#include <memory>

#include "foundation/Point.h"

class Rect : public Point {
public:
    Rect() = default;
    Rect(double x, double y, double w, double h);

    QString ClassName() const override { return QStringLiteral("Rect"); }

    void Rotate(int32_t degrees) override;
    // A new Rect (as a Point); CopyRect gives it with its own type.
    std::shared_ptr<Point> Copy() const override;
    std::shared_ptr<Rect> CopyRect() const;
    double GetAngle() const override;

    // Scales the rectangle about its midpoint; the midpoint stays, W and H are scaled.
    virtual void Multreal(double factor);
    // A new Point at (X + W / 2, Y + H / 2).
    virtual std::shared_ptr<Point> MidPoint() const;

    double W = 0;
    double H = 0;
};
