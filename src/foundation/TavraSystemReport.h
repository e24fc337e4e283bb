#pragma once
// The error report of an exception that no handler caught, shown in the window WinAppErrReport
// where the user chooses to quit or to go on. Main thread (ErrMng brings callers there).
#include <functional>

#include <QString>

#include "framework/Exceptions.h"

namespace TavraSystemReport {
// Program name, VersionNum, Qt version and system name, one per line (carriage returns).
QString AppInfoText();
// "AppInfo:", the application information, "ExcptionReport:", the message, "StackTrace:" and the
// frames, lines separated by carriage returns.
QString ReportText(const RuntimeException& exception);

// Shows the report in a new modal WinAppErrReport and closes it when the user has chosen.
// True when the user chose to quit. Failures reach the caller.
bool OpenExceptionWindow(const RuntimeException& exception);

// Replaces the window (tests, headless runs): it gets the report text and answers true to quit.
// An empty function restores the window. Returns the previous one.
using WindowFunction = std::function<bool(const QString& report)>;
WindowFunction SetWindowFunction(WindowFunction function);
}  // namespace TavraSystemReport
