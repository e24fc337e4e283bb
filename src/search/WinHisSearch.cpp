/*
 * Builds the Go window in its non-sheet form and previews a folder through TavraFolderMng's object
 * for it.
 */
#include "search/WinHisSearch.h"

#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"

WinHisSearch::WinHisSearch(QWidget* parent) : WinHisSearchBase(false, parent) {}

std::shared_ptr<TavraFile> WinHisSearch::PreviewObject(const FolderItem& folder) {
    return TavraFolderMng::NewTavraFolder(folder, nullptr);
}
