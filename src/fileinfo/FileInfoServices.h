#pragma once
// The file information window and the quick preview as the windows reach them: commands'
// FileInfoService over FileInfoViewerMng and QuickLookService over TavraQuickLookMng. The
// application installs both at start-up (its rows "FileInfoViewerMng" and "TavraQuickLookMng").
// Threads: main thread only.
#include "commands/FileInfoService.h"
#include "commands/QuickLookService.h"

class FileInfoViewerServices : public FileInfoService {
public:
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    TavraFilePtr Target() const override;
    void SetTarget(const TavraFilePtr& target) override;
    void Refresh() override;
};

class QuickLookServices : public QuickLookService {
public:
    bool IsShown() const override;
    void Show(const FolderItem& item) override;
    void Hide() override;
    FolderItem ShownItem() const override;
};
