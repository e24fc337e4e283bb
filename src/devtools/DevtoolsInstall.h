#pragma once
// What the devtools module installs for the modules below it: the developer hub and the object monitor (`DevToolsService`: `DevToolsServices`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace devtools {
QString InstallServices();
}  // namespace devtools
