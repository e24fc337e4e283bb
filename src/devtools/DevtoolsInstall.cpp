/*
 * Registers one shared DevToolsServices as the DevToolsService and answers an empty text.
 */
#include "devtools/DevtoolsInstall.h"

#include <memory>

#include "commands/DevToolsService.h"
#include "devtools/DevToolsServices.h"

namespace devtools {

QString InstallServices() {
    DevToolsService::Install(std::make_shared<DevToolsServices>());
    return {};
}

}  // namespace devtools
