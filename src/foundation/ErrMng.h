#pragma once
// Error reporting. LogError puts an error row into the debug log and a line into the system log;
// Error(text) shows the unexpected-error dialog (quit or continue); Error(exception) is the end of
// the road of an exception no handler caught: system log, then the error-report window.
// Any thread may call. The Error calls run their dialogs on the main thread; a worker waits for
// the answer (it must hold no lock the main thread may wait for). An Error call made while its
// own dialog is open (a failure inside that dialog, or another thread) only writes its system-log
// line, so a failing dialog cannot repeat itself. Without a widget application the Error calls
// only write the system log.
#include "framework/Exceptions.h"

#include <QString>
#include <cstdint>

namespace ErrMng {
void LogError(const QString& sender, const QString& message);
// The unexpected-error dialog; "終了" quits the program with a non-zero status.
void Error(const QString& message);
// The error-report window; quits (non-zero status) one second after the user chose to quit.
// Always answers true when it returns.
bool Error(const RuntimeException& exception);
void Syslog(int32_t level, const QString& message);
// Nothing for a null exception.
void Syslog(int32_t level, const RuntimeException* exception);
// The system-log text of an exception: message, "stacktrace:", frames indented by two blanks.
QString ExceptionSyslogText(const RuntimeException& exception);
}  // namespace ErrMng
