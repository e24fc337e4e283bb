#pragma once
// A tool bar script item: a ".ppref" document on the tool bar that holds a user script. The tool
// bar reports a click on such an item (ToolBarView::ScriptSelected); the folder window hands the
// document to the user-scripts service, which makes the item through the factory here and calls
// Execute at once. The scripting layer installs the factory at start-up; until then Make answers
// null and the click is only logged.
// Main thread only (Execute may show a modal message box and runs the script to its end).
#include "framework/FolderItem.h"

#include <functional>
#include <memory>

class ToolBarScriptIF {
public:
    virtual ~ToolBarScriptIF() = default;
    // Runs the script, or shows why it cannot run.
    virtual void Execute() = 0;
    virtual bool IsExecutable() const = 0;

    using Factory = std::function<std::unique_ptr<ToolBarScriptIF>(const FolderItem& document)>;
    // Returns the previous factory; an empty one removes it.
    static Factory SetFactory(Factory factory);
    // The item of the document, or null while no factory is installed.
    static std::unique_ptr<ToolBarScriptIF> Make(const FolderItem& document);
};
