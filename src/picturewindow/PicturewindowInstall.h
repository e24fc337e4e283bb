#pragma once
// What the picturewindow module installs for the modules below it: the picture windows' maker (`WinPVT`), the drag icon window of a tab (`PVTWinDragIcon`) and the picture window service (`PictureWindowService`: `PVTServices`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace picturewindow {
QString InstallServices();
}  // namespace picturewindow
