/*
 * Forwards each report straight to ErrMng or LogMng and keeps no state; a fatal message reaches
 * ErrMng::Error without the sender name.
 */
#include "settings/PrefMng_OutLink.h"

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"

namespace PrefMng_OutLink {
void PrefMng_Error(const QString& message, bool fatal) {
    if (fatal)
        ErrMng::Error(message);
    else
        ErrMng::LogError(QStringLiteral("PrefM"), message);
}

void PrefMng_Log(const QString& message) { LogMng::AddToLog(QStringLiteral("PrefM"), message); }
}  // namespace PrefMng_OutLink
