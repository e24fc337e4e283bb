#pragma once
// Stand-in for the plug-in menu item of the graphics plug-in subsystem: an item bound to one
// plug-in folder. Bound, it shows the folder's display name; unbound (the bar's template
// "(Plugin)"), it stays hidden. The plug-in manager binds real plug-ins later; here the plug-in
// is its folder.
//
// Main thread only.
#include "framework/FolderItem.h"
#include "framework/MenuItem.h"

class PicturePluginMenu : public MenuItem {
    Q_OBJECT
public:
    explicit PicturePluginMenu(QObject* parent = nullptr);

    // Binds the item to the plug-in folder and captions it with the folder's display name.
    void SetPluginFile(const FolderItem& folder);
    // The bound plug-in folder; null when unbound.
    const FolderItem& GetPluginObj() const { return m_folder; }
    // Shows only a bound item.
    void Event_EnableMenu() override;

private:
    FolderItem m_folder;
};
