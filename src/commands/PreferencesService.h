#pragma once
// The preferences window.
//
// Default: logs that it is not built.
// Threads: main thread only.
#include "commands/Service.h"

class PreferencesService : public Service<PreferencesService> {
public:
    virtual void ShowAppPref();
};
