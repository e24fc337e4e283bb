#pragma once
// What the model module installs for the modules below it: the archive classes of files and folders and the folder factory of settings' storage locations (`ModelRegistry`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace model {
QString InstallServices();
}  // namespace model
