#pragma once
// User scripts: the script test window, and the scripts a tool bar's script items run.
//
// Default: the window is not built (logged); a tool-bar script item is refused with the tool
// bar's own message (style's ToolBarScriptStandIn: the document read, then "スクリプト「<name>」は
// 実行できません").
// Threads: main thread only.
#include "commands/Service.h"
#include "framework/FolderItem.h"

class ScriptService : public Service<ScriptService> {
public:
    // The script test window.
    virtual void ShowScriptWindow();
    // Runs the tool-bar script document, or tells the user why it cannot run.
    virtual void RunToolBarScript(const FolderItem& document);
};
