#pragma once
// What the fileinfo module installs for the modules below it: the file information window (`FileInfoService`) and the quick preview (`QuickLookService`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace fileinfo {
QString InstallServices();
}  // namespace fileinfo
