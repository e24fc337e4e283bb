/*
 * Registers Foundation's classes first, then Core Image's, on the thread running the load.
 */
#include "platform/objc/SystemFrameworks.h"

#include "platform/coreimage/CoreImageClasses.h"
#include "platform/objc/FoundationClasses.h"

namespace SystemFrameworks {

void Load() {
    FoundationClasses::Register();
    CoreImageClasses::Register();
}

}  // namespace SystemFrameworks
