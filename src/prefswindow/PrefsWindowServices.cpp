/*
 * Connects PreferencesService to WinAppPref; the window pointer that ShowAppPref returns is
 * dropped here.
 */
#include "prefswindow/PrefsWindowServices.h"

#include "prefswindow/WinAppPref.h"

void PrefsWindowServices::ShowAppPref() { WinAppPref::ShowAppPref(); }

void PrefsWindowServices::Install() { PreferencesService::Install(std::make_shared<PrefsWindowServices>()); }
