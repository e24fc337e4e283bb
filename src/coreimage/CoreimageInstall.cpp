/*
 * Gives PicEditStepFactory one newly made, shared ZuCoreImageSteps; no step here reports a
 * failure.
 */
#include "coreimage/CoreimageInstall.h"

#include <memory>

#include "commands/PicEditStepFactory.h"
#include "coreimage/ZuCoreImageSteps.h"

namespace coreimage {

QString InstallServices() {
    PicEditStepFactory::Install(std::make_shared<ZuCoreImageSteps>());
    return {};
}

}  // namespace coreimage
