/*
 * Runs ModelRegistry's two start-up registrations in turn and always returns an empty text.
 */
#include "model/ModelInstall.h"

#include "model/ModelRegistry.h"

namespace model {

QString InstallServices() {
    ModelRegistry::RegisterArchiveClasses();
    ModelRegistry::InstallFolderFactory();
    return {};
}

}  // namespace model
