/*
 * Routes an error row to the installed logger, or to the system log while none is set.
 */
#include "platform/PlatformLog.h"

#include "framework/Hook.h"
#include "platform/SystemLog.h"

namespace {
Hook<PlatformLog::ErrorLogger> g_logger;
}  // namespace

namespace PlatformLog {

ErrorLogger SetErrorLogger(ErrorLogger logger) {
    return g_logger.Set(std::move(logger));
}

void LogError(const QString& sender, const QString& message) {
    // Held by value, so a logger replaced meanwhile stays callable for this row.
    if (const ErrorLogger logger = g_logger.Get()) {
        logger(sender, message);
        return;
    }
    SystemLog::Write(1006, QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message);
}

}  // namespace PlatformLog
