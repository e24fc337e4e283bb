/*
 * Ties a menu item's caption and visibility to one filter file. Binding a null file keeps the old
 * caption, and visibility follows only at the next Event_EnableMenu.
 */
#include "commands/PictureFilterMenu.h"

PictureFilterMenu::PictureFilterMenu(QObject* parent) : MenuItem(parent) {}

void PictureFilterMenu::SetFolderItem(const FolderItem& file) {
    m_file = file;
    if (!file.IsNull()) setText(file.DisplayName());
}

void PictureFilterMenu::Event_EnableMenu() { setVisible(!m_file.IsNull()); }
