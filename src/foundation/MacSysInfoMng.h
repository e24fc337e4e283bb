#pragma once
// Questions about the system: the colours and names of the seven Finder labels, whether the
// system is Mac OS X (always so here), whether free memory is short, and the system version.
// Answers come from the platform providers FinderLabels and SystemInfo; the Mac OS X answer and
// the version text are cached for the run. Any thread may call; the caches are guarded.
#include "framework/Color.h"

#include <QString>
#include <cstdint>

namespace MacSysInfoMng {
// The label's colour (16-bit components / 257, truncated); black for a label the set lacks.
// A failing label service is logged ("MacSys", "GetLabelColor") and answers black.
Color MacSys_GetLabelColorAtIndex(int32_t label);
// The label's name; empty for a label the set lacks. A failing label service is logged
// ("MacSys", "GetLabelString") and answers an empty text.
QString MacSys_GetLabelStrAtIndex(int32_t label);
// Asks Gestalt "sysv" once per run; true unless the version is below 10. A failure is logged
// ("MacSys", "RunningOnMacOSX") and answers false for that call.
bool MacSys_IsRunningOnMacOSX();
// False on Mac OS X; otherwise whether FreeMem is below 2,000,000 bytes. A failing FreeMem
// raises to the caller.
bool MacSys_IsSysMemShort();
// The Gestalt "sysv" value in upper-case hexadecimal digits ("1099"), kept once known; empty
// while Gestalt does not answer. Failures raise to the caller.
QString MacSys_GetSysVersion();
// Drops the cached answers (module finalisation and tests).
void MacSys_ForgetCache();
}  // namespace MacSysInfoMng
