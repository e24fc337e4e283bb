/*
 * Hands functions and factories of the higher modules to the lower ones in one straight run, with
 * no condition and no result to check. What is handed over here is mostly called later, when a
 * lower module needs a picture, a window or an opened folder, so this has to run before such a
 * need arises.
 */
#include "app/AppSeams.h"

#include "folderwindow/WinTabFolderView.h"
#include "foundation/ErrMng.h"
#include "model/ModelPictures.h"
#include "model/ModelRegistry.h"
#include "model/TavraPickupMng.h"
#include "panels/FNameEditor.h"
#include "picedit/PicEditClasses.h"
#include "picturewindow/PVTPanel.h"  // PVTWinDragIcon.h holds QPointer<PVTPanel>
#include "picturewindow/PVTWinDragIcon.h"
#include "picturewindow/WinPVT.h"
#include "platform/PlatformLog.h"
#include "platform/WindowOrder.h"
#include "style/TavraStyleGraphics.h"
#include "tasks/MPicMng.h"
#include "tasks/TaskClasses.h"
#include "viewers/TavraViewersMng.h"

namespace AppSeams {

void InstallAll() {
    PlatformLog::SetErrorLogger([](const QString& sender, const QString& message) { ErrMng::LogError(sender, message); });
    ModelRegistry::RegisterArchiveClasses();
    TaskClasses::RegisterArchiveClasses();
    PicEditClasses::RegisterArchiveClasses();
    ModelRegistry::InstallFolderFactory();
    // The declared return type makes the lambda answer with a PicturePtr, whatever pointer type
    // NewMPicture itself returns.
    ModelPictures::SetPictureFactory([](int32_t width, int32_t height, int32_t depth) -> PicturePtr {
        return MPicMng::NewMPicture(width, height, depth);
    });
    TavraStyleGraphics::InstallAsCellDrawers();
    TavraPickupMng::SetFolderOpener(TavraViewersMng::OpenFolderItem);
    FNameEditor::Install();
    WinTabFolderView::InstallFactory();
    WinPVT::InstallFactory();
    PVTWinDragIcon::Install();
    WindowOrder::Install();
}

}  // namespace AppSeams
