// Provisional: replaced by the error dialog implementation.
#include "foundation/ErrMng.h"

#include "foundation/LogMng.h"
#include "platform/SystemLog.h"

namespace ErrMng {
void LogError(const QString& sender, const QString& message) {
    LogMng::AddToLogAsErr(sender, message);
    Syslog(1006, QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message);
}
void Error(const QString& message) { Syslog(1003, QStringLiteral("[err] msg=") + message); }
bool Error(const RuntimeException& exception) {
    Syslog(1003, &exception);
    return true;
}
void Syslog(int32_t level, const QString& message) { SystemLog::Write(level, message); }
void Syslog(int32_t level, const RuntimeException* exception) {
    if (exception) Syslog(level, ExceptionSyslogText(*exception));
}
QString ExceptionSyslogText(const RuntimeException& exception) {
    return exception.Message() + QChar(13) + QStringLiteral("stacktrace:") + QChar(13) + QStringLiteral("  ") +
           exception.Stack().join(QStringLiteral("\r  "));
}
}  // namespace ErrMng
