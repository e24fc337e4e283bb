#pragma once
// What the viewers module installs for the modules below it: the opening of items (`ItemOpeningService`: `ViewerItemOpening`), the pickups' folder opener and the tool bar's shared store (`ToolBarStore`'s keeper: the viewer management's `ToolBarDB`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace viewers {
QString InstallServices();
}  // namespace viewers
