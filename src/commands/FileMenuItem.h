#pragma once
// A menu entry for one file or folder: captioned with the item's display name (the trash's own
// name for the trash, TavraFolderMng::DisplayNameOf), carrying the item
// in its Tag, visible and enabled only while it holds an existing item. Choosing it hands the
// item to the opening service (ItemOpeningService: a folder or pickup in the frontmost folder
// viewer when that viewer takes it, anything else by its kind). Made without an
// item (the bar's place template "MPlaceDir"), it has no text and no tag.
//
// Ownership: a MenuItem owned by its parent (the menu it is put in). Threads: main thread only.
#include "framework/MenuItem.h"

class FolderItem;

class FileMenuItem : public MenuItem {
    Q_OBJECT
public:
    FileMenuItem();
    // A null or missing item gives an invisible, disabled entry holding no item.
    explicit FileMenuItem(const FolderItem& item, QObject* parent = nullptr);

    // The item carried (the Tag); null when none.
    FolderItem Item() const;
    // Opens the item as said above; false when the entry holds no item.
    bool Choose();

    // Enabled exactly while the entry holds an item.
    void Event_EnableMenu() override;
    // Choose(); the command counts as handled in every case.
    bool Event_Action() override;
};
