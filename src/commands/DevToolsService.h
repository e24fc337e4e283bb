#pragma once
// The developer windows: the hub and the object-count monitor.
//
// Default: logs that they are not built.
// Threads: main thread only.
#include "commands/Service.h"

class DevToolsService : public Service<DevToolsService> {
public:
    virtual void ShowDebugSandBox();
    virtual void ShowMemChecker();
};
