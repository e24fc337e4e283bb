#pragma once
// The slide show: playing a folder, and its settings window.
//
// Default: logs under "SlideShowMng" and plays nothing.
// Threads: main thread only.
#include "commands/Service.h"
#include "model/TavraFolder.h"

class SlideShowService : public Service<SlideShowService> {
public:
    // Plays the folder's pictures.
    virtual void OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder);
    // The slide-show settings window.
    virtual void OpenPrefEditor();
};
