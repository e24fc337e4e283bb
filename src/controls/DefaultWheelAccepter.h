#pragma once
// Marks a scroll bar of an EventProvideWindow that the mouse wheel moves. Only QScrollBars count;
// the window looks for the marker with dynamic_cast once, when it opens.
class DefaultWheelAccepter {
public:
    virtual ~DefaultWheelAccepter() = 0;

protected:
    DefaultWheelAccepter() = default;
    DefaultWheelAccepter(const DefaultWheelAccepter&) = default;
    DefaultWheelAccepter& operator=(const DefaultWheelAccepter&) = default;
};

inline DefaultWheelAccepter::~DefaultWheelAccepter() = default;
