#include "scripting/ScriptingServices.h"

#include "scripting/GraphicsPluginSteps.h"
#include "scripting/TSGraphicsPluginMng.h"
#include "scripting/TavraScriptWindow.h"
#include "scripting/ToolBarScript.h"

void ScriptingServices::ShowScriptWindow() {
    TavraScriptWindow* window = TavraScriptWindow::Instance();
    window->show();
    window->raise();
    window->activateWindow();
}

void ScriptingServices::RunToolBarScript(const FolderItem& document) { ToolBarScript(document).Execute(); }

void ScriptingServices::Install() {
    ScriptService::Install(std::make_shared<ScriptingServices>());
    // After the editing module's factory: the plug-in kind wraps it.
    GraphicsPluginSteps::Install();
    // After the editing module's menus: plug-in authoring wraps them.
    PluginAuthoringMenus::Install();
}
