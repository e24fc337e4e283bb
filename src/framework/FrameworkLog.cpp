/*
 * Passes error rows to an installed logger, or prints them to standard error while there is none.
 * Both functions share one hook.
 */
#include "framework/FrameworkLog.h"

#include <cstdio>

#include "framework/Hook.h"

namespace {
Hook<FrameworkLog::ErrorLogger>& Logger() {
    // Built on first use, so it is ready even during static initialisation.
    static Hook<FrameworkLog::ErrorLogger> logger;
    return logger;
}
}  // namespace

namespace FrameworkLog {

ErrorLogger SetErrorLogger(ErrorLogger logger) { return Logger().Set(std::move(logger)); }

void LogError(const QString& sender, const QString& message) {
    if (const ErrorLogger logger = Logger().Get()) {
        logger(sender, message);
        return;
    }
    const QByteArray row = (QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message).toUtf8();
    std::fprintf(stderr, "%s\n", row.constData());
}

}  // namespace FrameworkLog
