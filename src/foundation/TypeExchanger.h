#pragma once
// Values to texts and back for settings and messages: Booleans as "True"/"False", byte counts as
// short size texts with a unit (1 KB = 1024 bytes), exceptions as their message.
// Any thread may call.
#include "framework/Exceptions.h"

#include <QString>
#include <cstdint>

namespace TypeExchanger {
QString TCast_ChangeBoolToStr(bool value);
// True only for "true" in any letter case.
bool TCast_ChangeStrToBool(const QString& text);
// The count in the largest unit it exceeds (Byte, KB, MB, GB; the comparisons are strict),
// formatted with the pattern and followed by the unit without a blank ("1.5KB"); 0 gives "-".
// On a failure of the formatting the error is logged and the answer is empty.
QString TCast_MakeSizeStr(int32_t bytes, const QString& pattern);
// The same for lengths of 2 GiB and more (file sizes).
QString TCast_MakeSizeStr(int64_t bytes, const QString& pattern);
// The same with the pattern "####.0".
QString TCast_MakeSizeStr(int32_t bytes);
// The exception's message; empty for nullptr.
QString TCast_ChangeExToStr(const RuntimeException* exception);
}  // namespace TypeExchanger
