#pragma once
// A plain QScrollBar that the wheel of its EventProvideWindow moves. Whether it serves as the
// horizontal or the vertical bar follows its shape when the window opens (wider than tall:
// horizontal), not its orientation.
#include <QScrollBar>

#include "panels/DefaultWheelAccepter.h"

class DefaultScrollBar : public QScrollBar, public DefaultWheelAccepter {
public:
    explicit DefaultScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr)
        : QScrollBar(orientation, parent) {}
    explicit DefaultScrollBar(QWidget* parent = nullptr) : QScrollBar(parent) {}
};
