#pragma once
// The slide show as the windows reach it (commands' SlideShowService); the application installs
// it at start-up. Main thread only.
#include "commands/SlideShowService.h"

class SlideShowServices : public SlideShowService {
public:
    void OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder) override;
    void OpenPrefEditor() override;
};
