#pragma once
// What the scripting layer offers the windows below it: the script test window through the
// commands' ScriptService, the tool bar's script items (ToolBarScript, run here), and the graphics
// plug-in steps and plug-in objects through the step factory and the plug-in menu items, and plug-in
// authoring through the editing menus' service. Install
// puts them in place (the application's module table calls it at start-up, after the picture
// editing module's factory).
#include "commands/ScriptService.h"

class ScriptingServices : public ScriptService {
public:
    void ShowScriptWindow() override;
    void RunToolBarScript(const FolderItem& document) override;
    static void Install();
};
