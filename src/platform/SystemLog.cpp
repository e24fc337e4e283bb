#include "platform/SystemLog.h"

#include "framework/Hook.h"

#include <mutex>
#include <syslog.h>

namespace {
Hook<SystemLog::Sink> g_sink;
std::once_flag g_open;
}  // namespace

namespace SystemLog {

void Write(int32_t level, const QString& text) {
    // The sink runs under no lock of ours: callers log while holding their own locks, and a sink
    // guards itself.
    if (const SystemLog::Sink sink = g_sink.Get()) {
        sink(level, text);
        return;
    }
    std::call_once(g_open, [] { openlog("tavra", LOG_PID, LOG_USER); });
    int severity = level >= 1000 ? level - 1000 : level;
    if (severity < LOG_EMERG || severity > LOG_DEBUG) severity = LOG_INFO;
    const QByteArray bytes = text.toUtf8();
    syslog(severity, "%s", bytes.constData());
}

Sink SetSink(Sink sink) {
    return g_sink.Set(std::move(sink));
}

}  // namespace SystemLog
