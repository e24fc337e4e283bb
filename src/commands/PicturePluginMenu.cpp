#include "commands/PicturePluginMenu.h"

PicturePluginMenu::PicturePluginMenu(QObject* parent) : MenuItem(parent) {}

void PicturePluginMenu::SetPluginFile(const FolderItem& folder) {
    m_folder = folder;
    if (!folder.IsNull()) setText(folder.DisplayName());
}

void PicturePluginMenu::Event_EnableMenu() { setVisible(!m_folder.IsNull()); }
