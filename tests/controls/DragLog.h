#pragma once
// The debug log switched on for a test, and the messages the tab drag wrote to it.
#include <QStringList>

#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"

class DragLog {
public:
    DragLog() {
        m_was = LogMng::LogMng_ShouldShowLog();
        LogMng::SetLogMng_ShouldShowLog(true);
        LogMng::AddToLog(QStringLiteral("test"), QStringLiteral("start"));
        if (WinTavraLog* w = LogMng::CurrentWindow()) {
            w->ClearRows();
            w->hide();
        }
    }
    ~DragLog() {
        if (WinTavraLog* w = LogMng::CurrentWindow()) w->ClearRows();
        LogMng::SetLogMng_ShouldShowLog(m_was);
    }
    // Messages of the sender "KiriTabDragging", oldest first.
    QStringList Rows() const {
        QStringList rows;
        LogMng::FlushPending();
        WinTavraLog* w = LogMng::CurrentWindow();
        if (!w) return rows;
        for (int r = 0; r < w->RowCount(); ++r)
            if (w->CellText(r, 1) == QLatin1String("KiriTabDragging")) rows << w->CellText(r, 2);
        return rows;
    }

private:
    bool m_was = false;
};
