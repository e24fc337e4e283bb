#include "commands/ScriptService.h"

#include "style/ToolBarScript.h"

void ScriptService::ShowScriptWindow() { ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("TavraScriptWindow")); }

void ScriptService::RunToolBarScript(const FolderItem& document) {
    if (auto item = ToolBarScriptIF::Make(document))
        item->Execute();
    else
        ServiceLog::NotBuilt(QStringLiteral("ToolBarView"), QStringLiteral("ToolBarScript"));
}
