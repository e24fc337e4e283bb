/*
 * Ties a menu item to the filter read from its file. SetFolderItem loads the filter, and whether
 * m_filter is set then decides, each time the menu is enabled, if the item can be seen and chosen.
 */
#include "picedit/PictureFilterMenu.h"

#include "commands/Menu.h"

PictureFilterMenu::PictureFilterMenu(QObject* parent) : MenuItem(parent) {}

void PictureFilterMenu::SetFolderItem(const FolderItem& file) {
    m_file = file;
    // A new object for each binding, so holders of the earlier filter keep it unchanged.
    auto filter = std::make_shared<PictureFilter>();
    if (!file.IsNull() && filter->InitWithFolderItem(file) && filter->FilterSize() > 0) {
        m_filter = std::move(filter);
        setText(file.DisplayName());
        setVisible(true);
        return;
    }
    m_filter.reset();
    setVisible(false);
    setEnabled(false);
}

void PictureFilterMenu::Event_EnableMenu() {
    setEnabled(false);
    EnableMenu();
    // Applied after EnableMenu, so a subclass cannot enable an item that has no filter.
    setEnabled(isEnabled() && m_filter != nullptr);
    setVisible(m_filter != nullptr);
}

void PictureFilterMenu::RegisterMenuClass() {
    MenuItemClasses::Register(QStringLiteral("PictureFilterMenu"), []() -> MenuItem* { return new PictureFilterMenu(); });
}

MPicFilterItem::MPicFilterItem() {
    SetName(QStringLiteral("MPicFilterItem"));
    SetAutoEnable(false);
    SetIndex(0);
    SetText(QStringLiteral("(Filter)"));
    MenuBar* bar = FilledApplicationMenuBar();
    (bar ? *bar : *Menu::Install()).InstallClone(this);
}
