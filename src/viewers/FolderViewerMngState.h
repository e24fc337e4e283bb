#pragma once
// The registry's module state shared by its two sources (registry, life cycle). Main thread.
#include <memory>
#include <vector>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "viewers/FolderViewerMng.h"

namespace FolderViewerMng::Detail {
std::vector<ViewerPtr>& ViewerList();
FolderItem& HomeFolderSlot();
DictionaryPtr& DefaultStatesSlot();
std::shared_ptr<::ToolBarDB>& ToolBarSlot();
// The start-up's restore of the saved viewers (FolderViewerMngRestore.cpp): the front one at
// once, the others on later turns of the event loop.
void RestoreSavedViewers(const DictionaryPtr& saved);
// Forgets the viewers still waiting to be restored.
void DropPendingRestore();
}  // namespace FolderViewerMng::Detail
