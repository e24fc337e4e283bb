/*
 * Adds a plug-in member to the application's bar on construction, with the item's settings made
 * before InstallClone receives it.
 */
#include "commands/MPicMenuItems.h"

#include "commands/Menu.h"

namespace {
MenuBar& MPicMenuItemsBar() {
    MenuBar* bar = FilledApplicationMenuBar();
    return bar ? *bar : *Menu::Install();
}
}  // namespace

MPicPluginItem::MPicPluginItem() {
    SetName(QStringLiteral("MPicPluginItem"));
    SetAutoEnable(true);
    SetIndex(0);
    SetText(QStringLiteral("(Plugin)"));
    MPicMenuItemsBar().InstallClone(this);
}
