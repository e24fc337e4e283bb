/*
 * Makes three static install calls in a fixed order, handing one shared PVTServices to the picture
 * window service; nothing branches, so the answer is an empty text.
 */
#include "picturewindow/PicturewindowInstall.h"

#include <memory>

#include "commands/PictureWindowService.h"
#include "picturewindow/PVTPanel.h"  // PVTWinDragIcon.h holds QPointer<PVTPanel>
#include "picturewindow/PVTServices.h"
#include "picturewindow/PVTWinDragIcon.h"
#include "picturewindow/WinPVT.h"

namespace picturewindow {

QString InstallServices() {
    WinPVT::InstallFactory();
    PVTWinDragIcon::Install();
    PictureWindowService::Install(std::make_shared<PVTServices>());
    return {};
}

}  // namespace picturewindow
