#pragma once
// What the platform module installs for the modules below it: the window activation order (`WindowOrder`), which the tab bars and the folder viewers read.
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace platform {
QString InstallServices();
}  // namespace platform
