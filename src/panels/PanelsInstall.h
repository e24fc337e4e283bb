#pragma once
// What the panels module installs for the modules below it: the rename sheet of the folder windows (`FNameEditor`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace panels {
QString InstallServices();
}  // namespace panels
