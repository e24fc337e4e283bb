#pragma once
// User scripts: the script test window, and the scripts a tool bar's script items run.
//
// The application installs scripting's ScriptingServices, which runs a tool-bar script item
// itself (scripting's ToolBarScript).
// Threads: main thread only.
#include "commands/Service.h"
#include "framework/FolderItem.h"

class ScriptService : public Service<ScriptService> {
public:
    // The script test window.
    virtual void ShowScriptWindow() = 0;
    // Runs the tool-bar script document, or tells the user why it cannot run.
    virtual void RunToolBarScript(const FolderItem& document) = 0;
};
