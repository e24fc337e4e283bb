/*
 * Offers the script window and tool bar scripts through ScriptService and installs the scripting
 * layer's wrappers, which go in together or not at all.
 */
#include "scripting/ScriptingServices.h"

#include <QStringList>

#include <memory>

#include "commands/PicEditMenuService.h"
#include "commands/PicEditStepFactory.h"
#include "scripting/GraphicsPluginSteps.h"
#include "scripting/TSGraphicsPluginMng.h"
#include "scripting/TavraScriptWindow.h"
#include "scripting/ToolBarScript.h"

void ScriptingServices::ShowScriptWindow() {
    TavraScriptWindow* window = TavraScriptWindow::Instance();
    // On a window that is already open, show does not bring it to the front, hence the next two
    // calls.
    window->show();
    window->raise();
    window->activateWindow();
}

void ScriptingServices::RunToolBarScript(const FolderItem& document) { ToolBarScript(document).Execute(); }

QString scripting::InstallServices() {
    ScriptService::Install(std::make_shared<ScriptingServices>());
    // The wrappers need what they wrap: a wrapper over nothing would hide the missing service.
    QStringList missing;
    if (!PicEditStepFactory::IsInstalled()) missing << QStringLiteral("PicEditStepFactory");
    if (!PicEditMenuService::IsInstalled()) missing << QStringLiteral("PicEditMenuService");
    // With just the menu service absent, the answer names PicEditMenuService, neither wrapper is
    // installed, and the ScriptService set above stays.
    if (!missing.isEmpty())
        return QStringLiteral("scripting: %1 not installed before its wrapper").arg(missing.join(QStringLiteral(", ")));
    GraphicsPluginSteps::Install();
    PluginAuthoringMenus::Install();
    return {};
}
