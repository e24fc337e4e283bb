#pragma once
// What the scripting layer offers the windows below it: the script test window through the
// commands' ScriptService, and the tool bar's script items through style's factory. Install puts
// both in place (the application's module table calls it at start-up).
#include "commands/ScriptService.h"

class ScriptingServices : public ScriptService {
public:
    void ShowScriptWindow() override;
    static void Install();
};
