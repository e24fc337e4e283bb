/*
 * Registers a shared PrefsWindowServices as the PreferencesService, so callers reach the window
 * through that interface.
 */
#include "prefswindow/PrefswindowInstall.h"

#include <memory>

#include "commands/PreferencesService.h"
#include "prefswindow/PrefsWindowServices.h"

namespace prefswindow {

QString InstallServices() {
    PreferencesService::Install(std::make_shared<PrefsWindowServices>());
    return {};
}

}  // namespace prefswindow
