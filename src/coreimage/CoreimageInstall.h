#pragma once
// What the coreimage module installs for the modules below it: the maker of editing steps (`PicEditStepFactory`: `ZuCoreImageSteps`, the editing module's steps and the Core Image filters', which registers the filter classes).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace coreimage {
QString InstallServices();
}  // namespace coreimage
