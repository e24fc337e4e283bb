#include "commands/MPicMenuItems.h"

#include "commands/Menu.h"

namespace {
MenuBar& MPicMenuItemsBar() {
    MenuBar* bar = ApplicationMenuBar();
    return bar ? *bar : *Menu::Install();
}
}  // namespace

MPicFilterItem::MPicFilterItem() {
    SetName(QStringLiteral("MPicFilterItem"));
    SetAutoEnable(false);
    SetIndex(0);
    SetText(QStringLiteral("(Filter)"));
    MPicMenuItemsBar().InstallClone(this);
}

MPicPluginItem::MPicPluginItem() {
    SetName(QStringLiteral("MPicPluginItem"));
    SetAutoEnable(true);
    SetIndex(0);
    SetText(QStringLiteral("(Plugin)"));
    MPicMenuItemsBar().InstallClone(this);
}
