/*
 * Backs the pure virtual menu service with bodies that do no work: refreshing the menus has no
 * effect, and the two authoring commands only report to ServiceLog.
 */
#include "commands/PicEditMenuService.h"

void PicEditMenuService::UpdateMenus() {}

void PicEditMenuService::CreateNewPlugin() {
    ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("TSGraphicsPluginMng.CreateNewPlugin"));
}

void PicEditMenuService::OpenPlugInToEdit() {
    ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("TSGraphicsPluginMng.OpenPlugInToEdit"));
}
