#pragma once
// The registry's module state shared by its two sources (registry, life cycle). Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "viewers/FolderViewerMng.h"

namespace FolderViewerMng::Detail {
// The settings behind the module's accessors (FolderViewerMng.h), with their defaults.
struct Prefs {
    bool ShouldCreatePreviewResource = false;
    bool ShouldLoadPDF = true;
    bool ShouldLoadPreviewFromDataFork = true;
    bool ShouldSaveViewerStates = true;
    int32_t OpeningAnimationType = 0;
    bool ShouldUseSpringFolder = true;
    bool ShouldSkipViewNonImgThumb = false;
    bool ViewerMng_ShouldOpenInNewWindow = false;
};
Prefs& PrefsSlot();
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
