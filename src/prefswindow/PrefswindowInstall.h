#pragma once
// What the prefswindow module installs for the modules below it: the preferences window (`PreferencesService`: `PrefsWindowServices`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace prefswindow {
QString InstallServices();
}  // namespace prefswindow
