#pragma once
// What the renamer module installs for the modules below it: the batch renamer (`RenamerService`: `RenamerServices`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace renamer {
QString InstallServices();
}  // namespace renamer
