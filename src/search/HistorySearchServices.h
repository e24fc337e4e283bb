#pragma once
// HistorySearchService as this module answers it: the folder history (HistorySearch), its Go
// window, and search folders (TavraSpotlightFolder). Installed by the application at start-up.
// Threads: main thread only.
#include "commands/HistorySearchService.h"

class HistorySearchServices : public HistorySearchService {
public:
    int32_t Count() const override;
    QString GetPathAtIndex(int32_t index) const override;
    void Add(const FolderItem& folder) override;
    FolderItem OpenSelector(const QString& initialText, QWidget* parent) override;
    TavraFolderPtr NewSearchFolder(const QString& keyword) override;
    bool SetSearchKeyword(const TavraFolderPtr& folder, const QString& keyword) override;
    std::optional<QString> SearchKeyword(const TavraFolderPtr& folder) const override;
};
