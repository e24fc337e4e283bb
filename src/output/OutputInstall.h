#pragma once
// What the output module installs for the modules below it: the folder windows' export, web
// gallery and printing (`OutputService`: `OutputServices`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace output {
QString InstallServices();
}  // namespace output
