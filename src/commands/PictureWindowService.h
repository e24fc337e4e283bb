#pragma once
// The picture windows, as the folder windows and the menus reach them: opening picture files in
// picture windows, the pictures they show for the Window menu, and their answer to a quit.
// Installed by the application from the picture-window module (PVTServices).
//
// Threads: main thread only.
#include <memory>
#include <vector>

#include "commands/Service.h"
#include "framework/FolderItem.h"

class TaskMng;

class PictureWindowService : public Service<PictureWindowService> {
public:
    // Opens the pictures (the background opening task; returns once it is posted).
    virtual void OpenPictures(const std::vector<FolderItem>& pictures) = 0;

    struct OpenedPictures {
        bool anyWindow = false;           // at least one picture window is open
        std::vector<FolderItem> files;    // the files of their tabs, window by window, in tab order
    };
    // The pictures shown now (files that are gone are left out).
    virtual OpenedPictures Opened() const = 0;

    // Asks every picture window to close, front to back; true as soon as one stays open.
    virtual bool CancelCloseForQuit() = 0;
    // The queues of the pictures' own work still pending (saves), which a quit waits for: a tab
    // closed with "保存" leaves its save running after its window has gone.
    virtual std::vector<std::shared_ptr<TaskMng>> PendingWork() const = 0;
};
