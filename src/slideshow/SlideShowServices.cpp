/*
 * Forwards the windows' slide-show commands to the matching functions of SlideShowMng.
 */
#include "slideshow/SlideShowServices.h"

#include "slideshow/SlideShowMng.h"

void SlideShowServices::OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder) {
    SlideShowMng::SlideMng_OpenSlideshowWithTavraFolder(folder);
}

void SlideShowServices::OpenPrefEditor() { SlideShowMng::SlideMng_OpenPrefEditor(); }
