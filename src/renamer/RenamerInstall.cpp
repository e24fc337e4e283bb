/*
 * Registers a single shared RenamerServices object, which makes a new batch for each call.
 */
#include "renamer/RenamerInstall.h"

#include <memory>

#include "commands/RenamerService.h"
#include "renamer/RenamerServices.h"

namespace renamer {

QString InstallServices() {
    RenamerService::Install(std::make_shared<RenamerServices>());
    return {};
}

}  // namespace renamer
