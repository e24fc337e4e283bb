#pragma once
// Error rows from the framework. The framework sits below the program's error reporting
// (foundation's ErrMng), so the program installs ErrMng::LogError here at start-up; until then a
// row goes to standard error in ErrMng's own form ("[err] sender=...,msg=..."). Any thread.
#include <QString>
#include <functional>

namespace FrameworkLog {
using ErrorLogger = std::function<void(const QString& sender, const QString& message)>;
// nullptr restores the standard-error fallback. Returns the previous logger.
ErrorLogger SetErrorLogger(ErrorLogger logger);
void LogError(const QString& sender, const QString& message);
}  // namespace FrameworkLog
