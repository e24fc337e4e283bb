#include "platform/SystemLog.h"

#include <mutex>
#include <syslog.h>

namespace {
std::mutex g_mutex;
SystemLog::Sink g_sink;
std::once_flag g_open;
}  // namespace

namespace SystemLog {

void Write(int32_t level, const QString& text) {
    {
        std::lock_guard lock(g_mutex);
        if (g_sink) {
            g_sink(level, text);
            return;
        }
    }
    std::call_once(g_open, [] { openlog("tavra", LOG_PID, LOG_USER); });
    int severity = level >= 1000 ? level - 1000 : level;
    if (severity < LOG_EMERG || severity > LOG_DEBUG) severity = LOG_INFO;
    const QByteArray bytes = text.toUtf8();
    syslog(severity, "%s", bytes.constData());
}

Sink SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    Sink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

}  // namespace SystemLog
