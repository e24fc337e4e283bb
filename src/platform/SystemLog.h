#pragma once
// The system log. Levels are 1000 plus the syslog severity (1003 error, 1006 informational).
// Lines go to syslog(3) with a "%s" format, so any "%" in a message is plain text.
// Tests can divert the lines to a sink of their own. Any thread may call.
#include <QString>
#include <cstdint>
#include <functional>

namespace SystemLog {
void Write(int32_t level, const QString& text);
// Diverts every line to the sink (nullptr restores syslog). Returns the previous sink. The sink
// may be called from several threads at once and guards its own state.
using Sink = std::function<void(int32_t level, const QString& text)>;
Sink SetSink(Sink sink);
}  // namespace SystemLog
