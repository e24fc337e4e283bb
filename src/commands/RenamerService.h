#pragma once
// The batch renamer: its file-list window over the files.
//
// The application installs renamer's RenamerServices.
// Threads: main thread only.
#include <vector>

#include "commands/Service.h"
#include "framework/FolderItem.h"

class RenamerService : public Service<RenamerService> {
public:
    virtual void OpenFileListWindow(const std::vector<FolderItem>& files) = 0;
};
