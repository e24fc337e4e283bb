#pragma once
// What the slideshow module installs for the modules below it: slide shows and their settings window (`SlideShowService`: `SlideShowServices`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace slideshow {
QString InstallServices();
}  // namespace slideshow
