/*
 * Registers one shared SlideShowServices object, so callers knowing only the SlideShowService
 * interface reach this module.
 */
#include "slideshow/SlideshowInstall.h"

#include <memory>

#include "commands/SlideShowService.h"
#include "slideshow/SlideShowServices.h"

namespace slideshow {

QString InstallServices() {
    SlideShowService::Install(std::make_shared<SlideShowServices>());
    return {};
}

}  // namespace slideshow
