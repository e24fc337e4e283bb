/*
 * Gives the picture-window service empty answers: a non-empty list to open is only reported to
 * ServiceLog, no pictures or pending work are listed, and a quit is not held up.
 */
#include "commands/PictureWindowService.h"

void PictureWindowService::OpenPictures(const std::vector<FolderItem>& pictures) {
    if (!pictures.empty()) ServiceLog::NotBuilt(QStringLiteral("TavraViewersMng"), QStringLiteral("PVT_TOpenImgOnDef"));
}

PictureWindowService::OpenedPictures PictureWindowService::Opened() const { return {}; }

bool PictureWindowService::CancelCloseForQuit() { return false; }

std::vector<std::shared_ptr<TaskMng>> PictureWindowService::PendingWork() const { return {}; }
