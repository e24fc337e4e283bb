#pragma once
// The developer windows: the hub and the object-count monitor.
//
// The application installs devtools' DevToolsServices.
// Threads: main thread only.
#include "commands/Service.h"

class DevToolsService : public Service<DevToolsService> {
public:
    virtual void ShowDebugSandBox() = 0;
    virtual void ShowMemChecker() = 0;
};
