#pragma once
// A scroll bar (painted from cached pictures, see CachedScrollBar) that the wheel of its
// EventProvideWindow moves. Whether it serves as the horizontal or the vertical bar follows its
// shape when the window opens (wider than tall: horizontal), not its orientation.
#include "controls/CachedScrollBar.h"

#include "controls/DefaultWheelAccepter.h"

class DefaultScrollBar : public CachedScrollBar, public DefaultWheelAccepter {
public:
    explicit DefaultScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr)
        : CachedScrollBar(orientation, parent) {}
    explicit DefaultScrollBar(QWidget* parent = nullptr) : CachedScrollBar(parent) {}
};
