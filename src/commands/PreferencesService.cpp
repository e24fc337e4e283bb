/*
 * Logs the request as not built; only a qualified call from a subclass reaches this body.
 */
#include "commands/PreferencesService.h"

void PreferencesService::ShowAppPref() { ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("WinAppPref")); }
