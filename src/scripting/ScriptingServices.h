#pragma once
// What the scripting layer offers the windows below it: the script test window through the
// commands' ScriptService, the tool bar's script items (ToolBarScript, run here), and the graphics
// plug-in steps and plug-in objects through the step factory and the plug-in menu items, and plug-in
// authoring through the editing menus' service. scripting::InstallServices puts them in place; the
// application calls it once at start-up, in layer order (app/AppInstall.cpp). The plug-in kind of
// the step factory and plug-in authoring wrap the step factory (coreimage's) and the editing menus'
// service (picedit's): with either not installed yet it wraps nothing and answers what is
// missing, which the application treats as a fault. Main thread.
#include <QString>

#include "commands/ScriptService.h"

class ScriptingServices : public ScriptService {
public:
    void ShowScriptWindow() override;
    void RunToolBarScript(const FolderItem& document) override;
};

namespace scripting {
// An empty text when everything is in place; else the services it found missing.
QString InstallServices();
}  // namespace scripting
