#pragma once
// The rename sheet that a viewer's name editing opens (ViewerOFI_EditName): given the viewer's
// window, the item and the header text (empty for the standard one). The sheet lives in the
// folder panels, above this module; the application installs the panels' sheet at start-up
// (FNameEditor::Install). The default opens nothing and leaves the log row
// "EditName:名前の編集は使えません:<name>" (sender "ViewerOFI").
//
// Threads: main thread only.
#include <QString>

#include <memory>

#include "commands/Service.h"

class QWidget;
class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class RenameSheet : public Service<RenameSheet> {
public:
    virtual void EditName(QWidget* parent, const TavraFilePtr& file, const QString& header);
};
