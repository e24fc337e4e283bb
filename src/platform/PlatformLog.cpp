/*
 * Passes an error row to the installed logger, or to the system log when there is none.
 */
#include "platform/PlatformLog.h"

#include <mutex>

#include "platform/SystemLog.h"

namespace {
std::mutex g_mutex;
PlatformLog::ErrorLogger g_logger;
}  // namespace

namespace PlatformLog {

ErrorLogger SetErrorLogger(ErrorLogger logger) {
    std::lock_guard lock(g_mutex);
    ErrorLogger previous = std::move(g_logger);
    g_logger = std::move(logger);
    return previous;
}

void LogError(const QString& sender, const QString& message) {
    ErrorLogger logger;
    {
        // Copied under the lock but called outside it, so a logger may itself call LogError or
        // SetErrorLogger without deadlock.
        std::lock_guard lock(g_mutex);
        logger = g_logger;
    }
    if (logger) {
        logger(sender, message);
        return;
    }
    SystemLog::Write(1006, QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message);
}

}  // namespace PlatformLog
