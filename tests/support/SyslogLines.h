#pragma once
// Every system-log line written while it lives (ErrMng::LogError writes "[err] sender=...,msg=..."),
// so tests can check the rows an operation reported. Any thread may write.
#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>

#include "platform/SystemLog.h"

class SyslogLines {
public:
    SyslogLines() {
        m_previous = SystemLog::SetSink([this](int32_t, const QString& text) {
            std::lock_guard lock(m_mutex);
            m_lines << text;
        });
    }
    ~SyslogLines() { SystemLog::SetSink(std::move(m_previous)); }
    SyslogLines(const SyslogLines&) = delete;
    SyslogLines& operator=(const SyslogLines&) = delete;

    QStringList Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool Empty() const { return Lines().isEmpty(); }
    bool Has(const QString& text) const { return !Lines().filter(text).isEmpty(); }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    SystemLog::Sink m_previous;
};
