/*
 * Connects two menu commands to their windows: Instance finds or creates one, Show brings it
 * forward.
 */
#include "devtools/DevToolsServices.h"

#include "devtools/DevToolsSupport.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/WinMemChecker.h"

void DevToolsServices::ShowDebugSandBox() { DevTools::Show(WinDebugSandBox::Instance()); }
void DevToolsServices::ShowMemChecker() { DevTools::Show(WinMemChecker::Instance()); }
