/*
 * Builds report texts in layers and hands the finished one to a window. ErrorDetail joins
 * GetAppInfo and GetExceptionReport; OpenExceptionWindow passes the result to the installed window
 * function, or to the plain window, and returns the answer. ErrorBody and CommentBody only wrap
 * texts they are given, so their caller has to build the detail or the application information
 * first.
 */
#include "foundation/TavraSystemReport.h"

#include <QSysInfo>

#include "foundation/AppVersion.h"
#include "foundation/WinPlainErrReport.h"
#include "framework/Hook.h"

namespace {
Hook<TavraSystemReport::WindowFunction> g_reportWindow;

const QChar kReportCR(13);
}  // namespace

namespace TavraSystemReport {

QString OSVersionText() {
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
           QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString GetAppInfo() {
    return QStringLiteral("Version      : ") + AppVersion::ShortVersion() + kReportCR +
           QStringLiteral("LongVersion  : ") + AppVersion::LongVersion() + kReportCR +
           QStringLiteral("OSVersion    : ") + OSVersionText();
}

QString GetExceptionReport(const RuntimeException& exception) {
    // The join puts line ends between entries only: an empty stack leaves the text ending with the
    // line end after "StackTrace:".
    return exception.Message() + kReportCR + QStringLiteral("StackTrace:") + kReportCR +
           exception.Stack().join(kReportCR);
}

QString ErrorDetail(const RuntimeException& exception) {
    return QStringLiteral("AppInfo:") + kReportCR + GetAppInfo() + kReportCR + kReportCR +
           QStringLiteral("ExcptionReport:") + kReportCR + GetExceptionReport(exception);
}

QString ErrorBody(const QString& comment, const QString& detail) {
    return QStringLiteral("*Comment:") + kReportCR + comment + kReportCR + QStringLiteral("*Report:") + detail;
}

QString CommentBody(const QString& appInfo, const QString& comment) {
    return QStringLiteral("*Report:") + kReportCR + appInfo + kReportCR + QStringLiteral("*Comment:") + kReportCR +
           comment + kReportCR;
}

bool OpenExceptionWindow(const RuntimeException& exception) {
    const QString detail = ErrorDetail(exception);
    // The local copy keeps the tested function and the called one the same, even if
    // SetWindowFunction runs while the window is open.
    const WindowFunction window = g_reportWindow.Get();
    return window ? window(detail) : WinPlainErrReport::Ask(detail);
}

WindowFunction SetWindowFunction(WindowFunction function) { return g_reportWindow.Set(std::move(function)); }

}  // namespace TavraSystemReport
