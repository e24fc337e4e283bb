#pragma once
// Stand-in for the printing of folders and pictures until the output subsystem is built: both
// calls only log what they would print.
//
// Threads: main thread.
#include "model/FList.h"
#include "model/TavraFolder.h"

namespace tavraPrintingMng {
// Would print the folder's items as a grid of thumbnail cells.
void PrintTavraFolder(const TavraFolderPtr& folder);
// Would open the picture printing window on the files.
void PrintImgFiles(const FList& files);
}  // namespace tavraPrintingMng
