#pragma once
// Error rows from the platform layer. The platform sits below the program's error reporting
// (foundation's ErrMng), so the program installs ErrMng::LogError here at start-up; until then
// a row goes to the system log in ErrMng's own form ("[err] sender=...,msg=..." at level 1006).
// Any thread may call.
#include <QString>
#include <functional>

namespace PlatformLog {
using ErrorLogger = std::function<void(const QString& sender, const QString& message)>;
// nullptr restores the system-log fallback. Returns the previous logger.
ErrorLogger SetErrorLogger(ErrorLogger logger);
void LogError(const QString& sender, const QString& message);
}  // namespace PlatformLog
