/*
 * Makes an item for the script document and executes it; a null item runs nothing.
 */
#include "commands/ScriptService.h"

#include "style/ToolBarScript.h"

void ScriptService::RunToolBarScript(const FolderItem& document) {
    if (auto item = ToolBarScriptIF::Make(document)) item->Execute();
}
