#pragma once
// What the imaging module installs for the modules below it: the levels of the pictures' masks
// from the pixel pool (`Picture::SetLevelsMaker`), so that a transparent picture's mask lies on
// large pages and is kept for the next picture, as its colours are.
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace imaging {
QString InstallServices();
}  // namespace imaging
