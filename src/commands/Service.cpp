/*
 * Writes the common log entry for a window or function that is not built.
 */
#include "commands/Service.h"

#include "foundation/LogMng.h"

namespace ServiceLog {

void NotBuilt(const QString& sender, const QString& what) {
    LogMng::AddToLog(sender, what + QStringLiteral(" は未実装です"));
}

}  // namespace ServiceLog
