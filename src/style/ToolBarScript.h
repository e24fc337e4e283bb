#pragma once
// A tool bar script item: a ".ppref" document on the tool bar that holds a user script. The tool
// bar reports a click on such an item (ToolBarView::ScriptSelected); the folder window hands the
// document to the user-scripts service, which makes the item and calls Execute at once.
//
// Until the script engine exists, the service's default makes the refusal (ToolBarScriptStandIn),
// which reads the document as a script item would and then tells the user that the script cannot
// run: the message "スクリプト「<name>」は実行できません" with the reason for a bad document.
// Main thread only (Execute may show a modal message box).
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/FolderItem.h"

class ToolBarScript {
public:
    virtual ~ToolBarScript() = default;
    // Runs the script, or shows why it cannot run.
    virtual void Execute() = 0;
    virtual bool IsExecutable() const = 0;
};

class ToolBarScriptStandIn : public ToolBarScript {
public:
    // Why the document cannot run: 0 none (a valid document; nothing here can run it yet),
    // 1 wrong document name, 2 compatibility version above 100, 5 missing document.
    enum : int32_t { kNoError = 0, kWrongName = 1, kTooNew = 2, kMissing = 5 };

    explicit ToolBarScriptStandIn(const FolderItem& document);
    // Shows the refusal with the stop icon and waits for the user.
    void Execute() override;
    bool IsExecutable() const override { return false; }

    int32_t ErrState() const { return m_errState; }
    QString ScriptName() const { return m_scriptName; }
    // The whole text of the refusal.
    QString Message() const;

private:
    int32_t m_errState = kNoError;
    QString m_scriptName;
};
