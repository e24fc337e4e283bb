#pragma once
// Stand-in for the batch renamer until its subsystem is built: it keeps the files and opening
// its window only logs them.
//
// Threads: main thread.
#include <vector>

#include "framework/FolderItem.h"

class Renamer {
public:
    explicit Renamer(std::vector<FolderItem> files);

    void OpenFileListWindow();
    const std::vector<FolderItem>& Files() const { return m_files; }

private:
    std::vector<FolderItem> m_files;
};
