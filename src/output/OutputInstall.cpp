/*
 * Hands a new OutputServices to OutputService::Install, so a second call would make another.
 */
#include "output/OutputInstall.h"

#include <memory>

#include "commands/OutputService.h"
#include "output/OutputServices.h"

namespace output {

QString InstallServices() {
    OutputService::Install(std::make_shared<OutputServices>());
    return {};
}

}  // namespace output
