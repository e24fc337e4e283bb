#pragma once
// The picture windows as the rest of the program reaches them (PictureWindowService): opening
// pictures through the picture-opening task on the shared background manager, the pictures of
// the open windows for the Window menu, and the windows' answer to a quit. The application
// installs it at start-up.
//
// Threads: main thread only.
#include "commands/PictureWindowService.h"

class PVTServices : public PictureWindowService {
public:
    void OpenPictures(const std::vector<FolderItem>& pictures) override;
    OpenedPictures Opened() const override;
    bool CancelCloseForQuit() override;
    std::vector<std::shared_ptr<TaskMng>> PendingWork() const override;
};
