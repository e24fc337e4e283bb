#pragma once
// A tool-bar script item: a ".ppref" document named "Class:ToolBarScript" (compatibility version
// at most 100) whose "Script" value, or else the text file its "ScriptFile" names beside it, is
// run under the context its "InitalContext" names. Every ";" of the script becomes a line end, in
// literals and comments too (write Chr(59) for one that must stay). A document that cannot run
// is refused with a message that says why. The script service makes one per click
// (ScriptingServices::RunToolBarScript) and drops it after Execute.
//
// "ScriptFile" must be one name component in the document's folder: "../x" or "a/b" gives no
// script. Script files read as UTF-8, up to the script string limit.
// Main thread only.
#include "framework/FolderItem.h"

#include <QString>
#include <cstdint>

class ToolBarScript {
public:
    enum : int32_t { kNoError = 0, kWrongName = 1, kTooNew = 2, kMissing = 5 };

    explicit ToolBarScript(const FolderItem& document);
    // Runs the script, or shows why it cannot run.
    void Execute();
    bool IsExecutable() const { return m_isScriptExcutable; }

    QString Source;
    QString InitalContext;

    int32_t ErrState() const { return m_errState; }
    QString ScriptName() const { return m_scriptName; }
    // The refusal shown when the item cannot run.
    QString Message() const;

private:
    int32_t m_errState = kNoError;
    bool m_isScriptExcutable = false;
    QString m_scriptName;
};
