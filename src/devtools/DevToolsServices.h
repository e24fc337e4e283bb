#pragma once
// The developer windows behind the menus' service: the hub and the object-count monitor, each
// shown through its one-instance accessor. Installed by the application at start-up.
#include "commands/DevToolsService.h"

class DevToolsServices : public DevToolsService {
public:
    void ShowDebugSandBox() override;
    void ShowMemChecker() override;
};
