/*
 * Adapts the picture window service to the registry and the background tasks. Opening only queues
 * a task, while the other calls ask PVTDB at the moment of the call and keep no state here.
 */
#include "picturewindow/PVTServices.h"

#include "model/FList.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

void PVTServices::OpenPictures(const std::vector<FolderItem>& pictures) {
    FList files;
    for (const FolderItem& picture : pictures) files.AddFile(picture);
    // All the pictures go into one task, which is queued even when the list is empty.
    AppBackGround()->AddTask(std::make_shared<PVT_TOpenImgOnDef>(files));
}

PictureWindowService::OpenedPictures PVTServices::Opened() const {
    OpenedPictures opened;
    const int32_t strips = PVTDB::PVTDB_CountPanel();
    for (int32_t p = 0; p < strips; ++p) {
        // Set for each strip before its tabs are looked at, so a window without tabs still counts
        // as open.
        opened.anyWindow = true;
        const PVTStrip* strip = PVTDB::PVTDB_GetPanelAtIndex(p);
        const int32_t count = PVTDB::PVTDB_CountItemOnPanel(strip);
        for (int32_t i = 0; i < count; ++i) {
            const PVTItemPtr item = PVTDB::PVTDB_GetItemOnPanelAtIndex(strip, i);
            if (item) opened.files.push_back(item->FolderItem());
        }
    }
    return opened;
}

bool PVTServices::CancelCloseForQuit() { return PVTDB::CancelClosePVTDB(); }

std::vector<std::shared_ptr<TaskMng>> PVTServices::PendingWork() const { return PVTDB::PendingWorkManagers(); }
