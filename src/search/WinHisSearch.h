#pragma once
// The Go window as an application-modal window of its own (see WinHisSearchBase.h).
#include "framework/Runtime.h"
#include "search/WinHisSearchBase.h"

// The movable modal form: previews through the folder object TavraFolderMng makes.
class WinHisSearch : public WinHisSearchBase, public RuntimeCounted<WinHisSearch> {
    Q_OBJECT
public:
    explicit WinHisSearch(QWidget* parent = nullptr);

protected:
    std::shared_ptr<TavraFile> PreviewObject(const FolderItem& folder) override;
};
