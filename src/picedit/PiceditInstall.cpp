/*
 * Registers the archive classes and the filter menu class, then installs a new PicEditMngMenus as
 * the menu service.
 */
#include "picedit/PiceditInstall.h"

#include <memory>

#include "commands/PicEditMenuService.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditMng.h"
#include "picedit/PictureFilterMenu.h"

namespace picedit {

QString InstallServices() {
    PicEditClasses::RegisterArchiveClasses();
    PictureFilterMenu::RegisterMenuClass();
    PicEditMenuService::Install(std::make_shared<PicEditMngMenus>());
    return {};
}

}  // namespace picedit
