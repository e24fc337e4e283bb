/*
 * Passes true to the shared search base and supplies previews made by TavraFile::New.
 */
#include "search/WinHisSearchSheet.h"

#include "model/TavraFile.h"

WinHisSearchSheet::WinHisSearchSheet(QWidget* parent) : WinHisSearchBase(true, parent) {}

std::shared_ptr<TavraFile> WinHisSearchSheet::PreviewObject(const FolderItem& folder) { return TavraFile::New(folder); }
