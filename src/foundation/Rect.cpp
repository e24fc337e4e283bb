/*
 * Copies a rectangle and scales it in place about its centre, working on the corner inherited from
 * Point and the two lengths.
 */
#include "foundation/Rect.h"

Rect::Rect(double x, double y, double w, double h) : Point(x, y), W(w), H(h) {}

void Rect::Rotate(int32_t) {}

std::shared_ptr<Point> Rect::Copy() const {
    return CopyRect();
}

std::shared_ptr<Rect> Rect::CopyRect() const {
    return std::make_shared<Rect>(X, Y, W, H);
}

double Rect::GetAngle() const {
    return 0;
}

void Rect::Multreal(double factor) {
    // Through the virtual slots, so a subclass's midpoint and moves take part.
    const std::shared_ptr<Point> m = MidPoint();
    SubPoint(m.get());
    // With X 10, W 20 and factor 2, the midpoint is 20: X becomes -10, then -20, and ends at 0
    // with W 40.
    X *= factor;
    Y *= factor;
    W *= factor;
    H *= factor;
    AddPoint(m.get());
}

std::shared_ptr<Point> Rect::MidPoint() const {
    return std::make_shared<Point>(X + W / 2, Y + H / 2);
}
