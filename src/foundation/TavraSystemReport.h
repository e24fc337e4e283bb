#pragma once
// The texts of the reports to the maker, and the error report of an exception that no handler
// caught. Every line end these texts put in is a carriage return (13); a user's comment goes in
// as typed. The window in which the user answers is installed by the application
// (SetWindowFunction); until then the plain WinPlainErrReport serves. Main thread for the
// window (ErrMng brings callers there); the texts on any thread.
#include <functional>

#include <QString>

#include "framework/Exceptions.h"

namespace TavraSystemReport {
// "Version      : ", "LongVersion  : " and "OSVersion    : " lines, no line end after the last.
QString GetAppInfo();
// The system the report names: the distribution's name and the kernel's type and version.
QString OSVersionText();
// The exception's message, "StackTrace:" and the stack entries, one per line.
QString GetExceptionReport(const RuntimeException& exception);
// "AppInfo:", the application information, an empty line, "ExcptionReport:" and the report.
QString ErrorDetail(const RuntimeException& exception);
// The body of an error report: "*Comment:", the comment, then "*Report:" directly followed by
// the detail.
QString ErrorBody(const QString& comment, const QString& detail);
// The body of a comment: "*Report:", the application information, "*Comment:", the comment.
QString CommentBody(const QString& appInfo, const QString& comment);

// Shows the error detail in a new modal error-report window and closes it when the user has
// chosen. True when the user chose to quit. Failures reach the caller.
bool OpenExceptionWindow(const RuntimeException& exception);

// The window: it gets the error detail and answers true to quit. An empty function restores the
// plain window. Returns the previous one.
using WindowFunction = std::function<bool(const QString& detail)>;
WindowFunction SetWindowFunction(WindowFunction function);
}  // namespace TavraSystemReport
