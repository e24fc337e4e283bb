#pragma once
// What the style module installs for the modules below it: model's cell drawers (`TavraStyleGraphics`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace style {
QString InstallServices();
}  // namespace style
