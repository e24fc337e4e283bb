/*
 * Gives the self-hiding row and the theme row their part in the enabling pass, and maps class
 * names to functions that make them. The theme row passes its enabling step on to its submenu.
 */
#include "commands/MenuClasses.h"

#include <memory>

#include "style/MITheme.h"
#include "commands/FileMenuItem.h"
#include "commands/PicturePluginMenu.h"

MIAutoHidden::MIAutoHidden(QObject* parent) : MenuItem(parent), DefaultText(text()) {}

void MIAutoHidden::Event_EnableMenu() {
    // An empty DefaultText means no caption was there at construction; restoring it would wipe one
    // set later.
    if (!DefaultText.isEmpty()) setText(DefaultText);
    setVisible(false);
}

MIThemeItem::MIThemeItem(QObject* parent) : MenuItem(parent) { SetSubMenu(std::make_unique<MITheme>()); }

MITheme* MIThemeItem::Theme() const { return qobject_cast<MITheme*>(SubMenu()); }

void MIThemeItem::Event_EnableMenu() {
    if (MITheme* theme = Theme()) theme->Event_EnableMenu();
}

void RegisterMenuItemClasses() {
    // The initialiser runs on the first call only, so later calls cannot replace a class
    // registered since.
    static const bool registered = [] {
        MenuItemClasses::Register(QStringLiteral("MIAutoHidden"), []() -> MenuItem* { return new MIAutoHidden(); });
        // The key differs from the class made: MITheme is the submenu, MIThemeItem the row holding
        // it.
        MenuItemClasses::Register(QStringLiteral("MITheme"), []() -> MenuItem* { return new MIThemeItem(); });
        MenuItemClasses::Register(QStringLiteral("FileMenuItem"), []() -> MenuItem* { return new FileMenuItem(); });
        // The Filter menu's template stays hidden until the editing module registers its class.
        if (!MenuItemClasses::IsRegistered(QStringLiteral("PictureFilterMenu")))
            MenuItemClasses::Register(QStringLiteral("PictureFilterMenu"), []() -> MenuItem* { return new MIAutoHidden(); });
        MenuItemClasses::Register(QStringLiteral("PicturePluginMenu"),
                                  []() -> MenuItem* { return new PicturePluginMenu(); });
        return true;
    }();
    (void)registered;
}
