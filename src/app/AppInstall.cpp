/*
 * Fills the program's service seams by walking a fixed table of install functions, from the
 * platform module up to the application's own. RunInstallSequence takes such a table, calls its
 * functions one after another on the calling thread, and turns the first non-empty answer into a
 * message that names the module at fault. The application's own function is the last row; it hands
 * lower modules callbacks that lead back to App.
 */
#include "app/AppInstall.h"

#include <memory>

#include "app/App.h"
#include "app/AppPrefsVerCheck.h"
#include "commands/MenuEnabling.h"
#include "coreimage/CoreimageInstall.h"
#include "devtools/DevtoolsInstall.h"
#include "feedback/FeedbackInstall.h"
#include "feedback/FeedbackSite.h"
#include "fileinfo/FileinfoInstall.h"
#include "folderwindow/FolderwindowInstall.h"
#include "foundation/FoundationInstall.h"
#include "imaging/ImagingInstall.h"
#include "model/ModelInstall.h"
#include "output/OutputInstall.h"
#include "panels/PanelsInstall.h"
#include "picedit/PiceditInstall.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "picturewindow/PicturewindowInstall.h"
#include "platform/PlatformInstall.h"
#include "prefswindow/PrefsVerCheck.h"
#include "prefswindow/PrefswindowInstall.h"
#include "renamer/RenamerInstall.h"
#include "scripting/ScriptingServices.h"
#include "search/SearchInstall.h"
#include "slideshow/SlideshowInstall.h"
#include "style/StyleInstall.h"
#include "tasks/TasksInstall.h"
#include "viewers/ViewersInstall.h"

const std::vector<AppModuleInstall>& AppInstallSequence() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const std::vector<AppModuleInstall> sequence = {
        {"platform", &platform::InstallServices},
        {"imaging", &imaging::InstallServices},
        {"foundation", &foundation::InstallServices},
        {"model", &model::InstallServices},
        {"tasks", &tasks::InstallServices},
        {"style", &style::InstallServices},
        {"picedit", &picedit::InstallServices},
        {"viewers", &viewers::InstallServices},
        {"panels", &panels::InstallServices},
        {"picturewindow", &picturewindow::InstallServices},
        {"folderwindow", &folderwindow::InstallServices},
        {"coreimage", &coreimage::InstallServices},
        {"fileinfo", &fileinfo::InstallServices},
        {"search", &search::InstallServices},
        {"output", &output::InstallServices},
        {"slideshow", &slideshow::InstallServices},
        {"scripting", &scripting::InstallServices},
        {"renamer", &renamer::InstallServices},
        {"prefswindow", &prefswindow::InstallServices},
        {"feedback", &feedback::InstallServices},
        {"devtools", &devtools::InstallServices},
        {"app", &app::InstallServices},
    };
    return sequence;
}

QString RunInstallSequence(const std::vector<AppModuleInstall>& steps) {
    for (const AppModuleInstall& step : steps) {
        const QString answer = step.Install();
        if (answer.isEmpty()) continue;
        const QString module = QString::fromLatin1(step.Module);
        // The module's name is added only when the answer lacks it: from "search", both "no base"
        // and "search: no base" come out as "search: no base".
        return answer.startsWith(module + QLatin1Char(':')) ? answer : module + QStringLiteral(": ") + answer;
    }
    return {};
}

QString app::InstallServices() {
    FeedbackSite::SetUrlOpener(&App::OpenUrl);
    PrefsVerCheck::Install(std::make_shared<AppPrefsVerCheck>());
    // The application object is looked up on every pass instead of being captured, so the handler
    // does nothing while there is no such object.
    MenuEnabling::SetApplicationEnablingHandler([] {
        if (class App* application = App::Instance()) application->Event_EnableMenuItems();
    });
    PVT_TOpenImgOnDef::SetFailedHandler([](const FolderItem& file, const QString& reason) {
        if (class App* application = App::Instance()) application->PictureOpenFailed(file, reason);
    });
    // Nothing above reports a missing base, so this step cannot stop the sequence.
    return {};
}
