/*
 * Passes calls straight on to the folder history or to a search folder and keeps no state of its
 * own. Callers hold a search folder as a plain TavraFolderPtr, so the two keyword calls find its
 * real type by a cast.
 */
#include "search/HistorySearchServices.h"

#include "search/HistorySearch.h"
#include "search/TavraSpotlightFolder.h"

int32_t HistorySearchServices::Count() const { return HistorySearch::Count(); }

QString HistorySearchServices::GetPathAtIndex(int32_t index) const { return HistorySearch::GetPathAtIndex(index); }

void HistorySearchServices::Add(const FolderItem& folder) { HistorySearch::Add(folder); }

FolderItem HistorySearchServices::OpenSelector(const QString& initialText, QWidget* parent) {
    return HistorySearch::OpenSelector(initialText, parent);
}

TavraFolderPtr HistorySearchServices::NewSearchFolder(const QString& keyword) {
    return TavraSpotlightFolder::New(keyword);
}

bool HistorySearchServices::SetSearchKeyword(const TavraFolderPtr& folder, const QString& keyword) {
    auto* search = dynamic_cast<TavraSpotlightFolder*>(folder.get());
    if (!search) return false;
    // True says only that this is a search folder: an empty keyword also answers true, though
    // SetKeyword ignores it.
    search->SetKeyword(keyword);
    return true;
}

std::optional<QString> HistorySearchServices::SearchKeyword(const TavraFolderPtr& folder) const {
    const auto* search = dynamic_cast<const TavraSpotlightFolder*>(folder.get());
    // No value means "not a search folder"; a search folder without a keyword answers an empty
    // text instead.
    if (!search) return std::nullopt;
    return search->Keyword();
}
