#include "platform/SystemLog.h"

#include "framework/Hook.h"

#include <mutex>
#include <syslog.h>

namespace {
Hook<SystemLog::Sink> g_sink;
// A sink sees one line at a time, in the order the lines were written.
std::mutex g_sinkOrder;
std::once_flag g_open;
}  // namespace

namespace SystemLog {

void Write(int32_t level, const QString& text) {
    if (const SystemLog::Sink sink = g_sink.Get()) {
        std::lock_guard lock(g_sinkOrder);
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
