#pragma once
// Stand-in for the filter menu item of the colour-filter subsystem: an item bound to one saved
// filter file. Bound, it shows the file's display name; unbound (the bar's template "(Filter)"),
// it stays hidden. The filter engine binds real filters later; here the filter is the file.
//
// Main thread only.
#include "framework/FolderItem.h"
#include "framework/MenuItem.h"

class PictureFilterMenu : public MenuItem {
    Q_OBJECT
public:
    explicit PictureFilterMenu(QObject* parent = nullptr);

    // Binds the item to the filter file and captions it with the file's display name.
    void SetFolderItem(const FolderItem& file);
    // The bound filter file; null when unbound.
    const FolderItem& GetFilter() const { return m_file; }
    // Shows only a bound item.
    void Event_EnableMenu() override;

private:
    FolderItem m_file;
};
