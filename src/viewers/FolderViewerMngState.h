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
}  // namespace FolderViewerMng::Detail
