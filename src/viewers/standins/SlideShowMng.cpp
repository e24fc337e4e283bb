/*
 * Logs the path of the folder a slide show is requested for, leaving the path empty for a null
 * folder.
 */
#include "viewers/standins/SlideShowMng.h"

#include "foundation/LogMng.h"

namespace SlideShowMng {

void SlideMng_OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder) {
    LogMng::AddToLog(QStringLiteral("SlideShowMng"),
                     QStringLiteral("スライドショー : ") + (folder ? folder->GetFolderItem().NativePath() : QString()));
}

}  // namespace SlideShowMng
