#pragma once
// The Go window as a window-modal dialog on its parent window (see WinHisSearchBase.h).
#include "framework/Runtime.h"
#include "search/WinHisSearchBase.h"

// The sheet form: window-modal on the parent; previews through a new TavraFile of the folder.
class WinHisSearchSheet : public WinHisSearchBase, public RuntimeCounted<WinHisSearchSheet> {
    Q_OBJECT
public:
    explicit WinHisSearchSheet(QWidget* parent);

protected:
    std::shared_ptr<TavraFile> PreviewObject(const FolderItem& folder) override;
};

