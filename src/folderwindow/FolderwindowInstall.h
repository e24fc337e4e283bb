#pragma once
// What the folderwindow module installs for the modules below it: the folder windows' maker (`WinTabFolderView`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace folderwindow {
QString InstallServices();
}  // namespace folderwindow
