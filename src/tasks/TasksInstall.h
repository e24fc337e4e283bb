#pragma once
// What the tasks module installs for the modules below it: the archive classes of the tasks and model's picture factory (pictures in `MPicMng`'s memory).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace tasks {
QString InstallServices();
}  // namespace tasks
