#pragma once
// One recorded mouse-down (position in the owning control's pixels, time on the program clock)
// and the questions asked of later pointer positions: double click, drag start, move, and the
// spring-open hold over a folder. Distances are measured per axis, never as a diagonal.
// A plain value; used on the main thread inside mouse handlers. Nothing here fails.
#include <cstdint>

class ClickInfo {
public:
    // Records (x, y) and the current clock reading.
    ClickInfo(int32_t x, int32_t y);

    // True when (x, y) lies less than 2 pixels from the recorded point on each axis and less
    // than 0.3 s (300000 µs) have passed since the recording.
    bool IsDoubleClick(int32_t x, int32_t y) const;
    // True when (x, y) lies more than 2 pixels from the recorded point on at least one axis.
    bool IsDrag(int32_t x, int32_t y) const;
    // False when (x, y) is the recorded point; otherwise moves the recorded point there (the
    // time stays) and answers true.
    bool IsMoved(int32_t x, int32_t y);
    int32_t X() const { return FX; }
    int32_t Y() const { return FY; }
    // The hover test for spring-loaded folders: within the recorded point's neighbourhood (as
    // for a double click) it answers whether the pointer has rested there more than 1 s;
    // outside it the record moves to (x, y), the hold restarts and the answer is false.
    bool IsSpring(int32_t x, int32_t y);

protected:
    int32_t FX = 0;
    int32_t FY = 0;
    // Microseconds of the program clock (Clock::Current()), despite the name.
    double FTimeMS = 0;

private:
    bool IsNear(int32_t x, int32_t y) const;
};
