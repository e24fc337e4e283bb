#pragma once
// Marks the control of an EventProvideWindow that takes the key focus when the window's own
// surface is clicked. Only widgets count; the window looks for the marker with dynamic_cast once,
// when it opens.
class DefaultKeyAccepter {
public:
    virtual ~DefaultKeyAccepter() = 0;

protected:
    DefaultKeyAccepter() = default;
    DefaultKeyAccepter(const DefaultKeyAccepter&) = default;
    DefaultKeyAccepter& operator=(const DefaultKeyAccepter&) = default;
};

inline DefaultKeyAccepter::~DefaultKeyAccepter() = default;
