#pragma once
// The batch renamer as the windows reach it (commands' RenamerService): a batch of the chosen
// items and its file list window, shown modally. The application installs it at start-up.
// Main thread.
#include "commands/RenamerService.h"

class RenamerServices : public RenamerService {
public:
    void OpenFileListWindow(const std::vector<FolderItem>& files) override;
};
