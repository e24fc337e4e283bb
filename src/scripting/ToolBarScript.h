#pragma once
// A tool-bar script item: a ".ppref" document named "Class:ToolBarScript" (compatibility version
// at most 100) whose "Script" value, or else the text file its "ScriptFile" names beside it, is
// run under the context its "InitalContext" names. Every ";" of the script becomes a line end, in
// literals and comments too (write Chr(59) for one that must stay). A document that cannot run
// is refused with a message that says why. The tool bar makes one per click (through style's
// factory, which Install fills) and drops it after Execute.
//
// "ScriptFile" must be one name component in the document's folder: "../x" or "a/b" gives no
// script. Script files read as UTF-8, up to the script string limit.
// Main thread only.
#include "framework/FolderItem.h"
#include "style/ToolBarScript.h"

#include <QString>
#include <cstdint>

class ToolBarScript : public ToolBarScriptIF {
public:
    enum : int32_t { kNoError = 0, kWrongName = 1, kTooNew = 2, kMissing = 5 };

    explicit ToolBarScript(const FolderItem& document);
    void Execute() override;
    bool IsExecutable() const override { return m_isScriptExcutable; }

    QString Source;
    QString InitalContext;

    int32_t ErrState() const { return m_errState; }
    QString ScriptName() const { return m_scriptName; }
    // The refusal shown when the item cannot run.
    QString Message() const;

    // Makes style's tool-bar factory build this class.
    static void Install();

private:
    int32_t m_errState = kNoError;
    bool m_isScriptExcutable = false;
    QString m_scriptName;
};
