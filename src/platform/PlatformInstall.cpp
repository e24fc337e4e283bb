/*
 * Puts the window-order service in place and then reports success unconditionally.
 */
#include "platform/PlatformInstall.h"

#include "platform/WindowOrder.h"

namespace platform {

QString InstallServices() {
    WindowOrder::Install();
    return {};
}

}  // namespace platform
