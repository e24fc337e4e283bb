#pragma once
// The preferences window.
//
// The application installs prefswindow's PrefsWindowServices.
// Threads: main thread only.
#include "commands/Service.h"

class PreferencesService : public Service<PreferencesService> {
public:
    virtual void ShowAppPref() = 0;
};
