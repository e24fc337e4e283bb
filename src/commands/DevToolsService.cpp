/*
 * Bodies for pure virtual commands, run only by a qualified call, that report through ServiceLog.
 */
#include "commands/DevToolsService.h"

void DevToolsService::ShowDebugSandBox() { ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("WinDebugSandBox")); }

void DevToolsService::ShowMemChecker() { ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("WinMemChecker")); }
