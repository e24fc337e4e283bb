#include "foundation/TavraSystemReport.h"

#include <mutex>

#include <QCoreApplication>
#include <QSysInfo>

#include "foundation/AppBase.h"
#include "foundation/WinAppErrReport.h"
#include "framework/Hook.h"

namespace {
Hook<TavraSystemReport::WindowFunction> g_reportWindow;

const QChar kCR(13);
}  // namespace

namespace TavraSystemReport {

QString AppInfoText() {
    const QString name = QCoreApplication::applicationName();
    QStringList lines;
    lines << QStringLiteral("Application: ") + (name.isEmpty() ? QStringLiteral("Tavra") : name);
    lines << QStringLiteral("VersionNum: ") + QString::number(App()->VersionNum());
    lines << QStringLiteral("Qt: ") + QString::fromLatin1(qVersion());
    lines << QStringLiteral("System: ") + QSysInfo::prettyProductName();
    return lines.join(kCR);
}

QString ReportText(const RuntimeException& exception) {
    return QStringLiteral("AppInfo:") + kCR + AppInfoText() + kCR + kCR + QStringLiteral("ExcptionReport:") + kCR +
           exception.Message() + kCR + QStringLiteral("StackTrace:") + kCR + exception.Stack().join(kCR);
}

bool OpenExceptionWindow(const RuntimeException& exception) {
    const QString report = ReportText(exception);
    WindowFunction window;
    {
        window = g_reportWindow.Get();
    }
    return window ? window(report) : WinAppErrReport::Ask(report);
}

WindowFunction SetWindowFunction(WindowFunction function) {
    return g_reportWindow.Set(std::move(function));
}

}  // namespace TavraSystemReport
