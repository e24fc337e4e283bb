#pragma once
// The debug log switched on for a test, and the messages the tab drag wrote to it.
#include "support/LogRows.h"

class DragLog : public LogRows {
public:
    // Messages of the sender "KiriTabDragging", oldest first.
    QStringList Rows() const { return LogRows::Rows(QStringLiteral("KiriTabDragging")); }
};
