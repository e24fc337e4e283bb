#pragma once
// What the picedit module installs for the modules below it: the archive classes of the editing steps, the Filter menu's item class and the editing menus' service (`PicEditMenuService`: `PicEditMngMenus`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace picedit {
QString InstallServices();
}  // namespace picedit
