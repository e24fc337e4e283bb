/*
 * Passes the service call on to WinAppPref and ignores the window pointer it returns.
 */
#include "prefswindow/PrefsWindowServices.h"

#include "prefswindow/WinAppPref.h"

void PrefsWindowServices::ShowAppPref() { WinAppPref::ShowAppPref(); }
