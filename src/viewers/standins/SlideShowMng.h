#pragma once
// Stand-in for the slide show until its subsystem is built: starting one only logs the folder.
//
// Threads: main thread.
#include "model/TavraFolder.h"

namespace SlideShowMng {
void SlideMng_OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder);
}  // namespace SlideShowMng
