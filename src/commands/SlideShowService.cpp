/*
 * Gives the pure methods bodies that log the request as not built; only a qualified call reaches
 * them.
 */
#include "commands/SlideShowService.h"

#include "foundation/LogMng.h"

void SlideShowService::OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder) {
    ServiceLog::NotBuilt(QStringLiteral("SlideShowMng"), QStringLiteral("SlideMng_OpenSlideshowWithTavraFolder"));
    // A null folder is still logged as a request, just without a path.
    if (folder) LogMng::AddToLog(QStringLiteral("SlideShowMng"), folder->GetFolderItem().NativePath());
}

void SlideShowService::OpenPrefEditor() {
    ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("SlideShowMng.SlideMng_OpenPrefEditor"));
}
