#pragma once
// The debug log switched on while it lives (its window emptied and hidden), and the messages one
// sender wrote to it, oldest first. Main thread.
#include <QStringList>

#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"

class LogRows {
public:
    LogRows() {
        m_was = LogMng::LogMng_ShouldShowLog();
        LogMng::SetLogMng_ShouldShowLog(true);
        LogMng::AddToLog(QStringLiteral("test"), QStringLiteral("start"));
        Clear();
    }
    ~LogRows() {
        Clear();
        LogMng::SetLogMng_ShouldShowLog(m_was);
    }
    LogRows(const LogRows&) = delete;
    LogRows& operator=(const LogRows&) = delete;

    void Clear() {
        LogMng::FlushPending();
        if (WinTavraLog* w = LogMng::CurrentWindow()) {
            w->ClearRows();
            w->hide();
        }
    }
    QStringList Rows(const QString& sender) const {
        QStringList rows;
        LogMng::FlushPending();
        if (WinTavraLog* w = LogMng::CurrentWindow())
            for (int r = 0; r < w->RowCount(); ++r)
                if (w->CellText(r, 1) == sender) rows << w->CellText(r, 2);
        return rows;
    }

private:
    bool m_was = false;
};
