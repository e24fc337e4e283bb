#pragma once
// Stand-in for one opened picture of a picture window until the picture windows are built: it
// knows only the picture's file.
//
// Threads: main thread only.
#include <memory>

#include "framework/FolderItem.h"

class PVTItem {
public:
    explicit PVTItem(const FolderItem& file) : m_file(file) {}
    // The file of the opened picture.
    FolderItem GetFolderItem() const { return m_file; }

private:
    FolderItem m_file;
};
using PVTItemPtr = std::shared_ptr<PVTItem>;
