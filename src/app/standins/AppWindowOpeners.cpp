/*
 * Fills a table of replaceable functions with defaults: most only log a name, while closing the
 * picture windows and opening an address do real work. Defaults() builds the table, Current()
 * keeps the one shared copy, and Reset() overwrites it.
 */
#include "app/standins/AppWindowOpeners.h"

#include <QDesktopServices>

#include "foundation/LogMng.h"
#include "picturewindow/PVTDB.h"

namespace {
std::function<void()> NotBuilt(const char* name) {
    // The text is built once and captured by value, so the returned function does not depend on
    // the name pointer.
    const QString text = QString::fromUtf8(name) + QStringLiteral(" は未実装です");
    return [text] { LogMng::AddToLog(QStringLiteral("App:Menu"), text); };
}

AppWindowOpeners Defaults() {
    AppWindowOpeners d;
    d.ShowAppPref = NotBuilt("WinAppPref");
    d.ShowClipboard = NotBuilt("WinClipboard");
    d.ShowAbout = NotBuilt("WinAboutTavra");
    d.ShowScriptWindow = NotBuilt("TavraScriptWindow");
    d.ShowDebugSandBox = NotBuilt("WinDebugSandBox");
    d.ShowMemChecker = NotBuilt("WinMemChecker");
    d.OpenPrinterSetup = NotBuilt("tavraPrintingMng.OpenPrinterSetup");
    d.OpenSlidePrefEditor = NotBuilt("SlideShowMng.SlideMng_OpenPrefEditor");
    d.CheckVersionNow = NotBuilt("VerCheckMng.CheckNow");
    d.OpenCommentWindow = NotBuilt("TavraSystemReport.OpenCommentWindow");
    d.CreateNewPlugin = NotBuilt("TSGraphicsPluginMng.CreateNewPlugin");
    d.OpenPlugInToEdit = NotBuilt("TSGraphicsPluginMng.OpenPlugInToEdit");
    const std::function<void()> firstRun = NotBuilt("WinAboutFirst");
    d.ShowFirstRun = [firstRun](int32_t) { firstRun(); };
    // Empty lambdas rather than unset members, since calling an empty std::function throws
    // std::bad_function_call.
    d.FirstRunAppInited = [] {};
    d.InitVerCheck = [] {};
    d.SaveVerCheck = [] {};
    d.CancelClosePictureWindows = [] { return PVTDB::CancelClosePVTDB(); };
    d.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return d;
}
}  // namespace

AppWindowOpeners& AppWindowOpeners::Current() {
    static AppWindowOpeners current = Defaults();
    return current;
}

// Assigns into the same object, so references taken from Current() stay valid.
void AppWindowOpeners::Reset() { Current() = Defaults(); }
