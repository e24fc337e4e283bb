#pragma once
// Carries the preference store's reports to the debug log and to error reporting.
// Main thread (the stores are used there only).
#include <QString>

namespace PrefMng_OutLink {
// Fatal: the unexpected-error dialog (ErrMng::Error); else an error row with the sender "PrefM".
void PrefMng_Error(const QString& message, bool fatal);
// A debug-log row with the sender "PrefM".
void PrefMng_Log(const QString& message);
}  // namespace PrefMng_OutLink
