#pragma once
// The slide show: playing a folder, and its settings window.
//
// The application installs slideshow's SlideShowServices.
// Threads: main thread only.
#include <memory>

#include "commands/Service.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class SlideShowService : public Service<SlideShowService> {
public:
    // Plays the folder's pictures.
    virtual void OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder) = 0;
    // The slide-show settings window.
    virtual void OpenPrefEditor() = 0;
};
