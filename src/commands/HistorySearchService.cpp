/*
 * Keeps the folder history as a list of path strings and answers the window and search requests
 * with "nothing".
 */
#include "commands/HistorySearchService.h"

int32_t HistorySearchService::Count() const { return static_cast<int32_t>(m_entries.size()); }

QString HistorySearchService::GetPathAtIndex(int32_t index) const {
    return index >= 0 && index < m_entries.size() ? m_entries.at(index) : QString();
}

void HistorySearchService::Add(const FolderItem& folder) {
    const QString path = folder.NativePath();
    if (path.isEmpty()) return;
    // Removing before prepending keeps paths unique: adding C to A, B, C gives C, A, B. The list
    // has no length limit.
    m_entries.removeAll(path);
    m_entries.prepend(path);
}

FolderItem HistorySearchService::OpenSelector(const QString&, QWidget*) { return FolderItem(); }

TavraFolderPtr HistorySearchService::NewSearchFolder(const QString&) { return nullptr; }

bool HistorySearchService::SetSearchKeyword(const TavraFolderPtr&, const QString&) { return false; }

std::optional<QString> HistorySearchService::SearchKeyword(const TavraFolderPtr&) const { return std::nullopt; }
