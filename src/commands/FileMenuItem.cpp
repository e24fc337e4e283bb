/*
 * Stores a usable item in the entry's Tag, from which choosing and enabling read it back through
 * Item(). An entry without an item stays inert.
 */
#include "commands/FileMenuItem.h"

#include "commands/ItemOpeningService.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFolderMng.h"

FileMenuItem::FileMenuItem() = default;

FileMenuItem::FileMenuItem(const FolderItem& item, QObject* parent) : MenuItem(parent) {
    const bool usable = !BasicFileInfo::CheckBasicalFileErr(item);
    if (usable) {
        SetTag(item);
        // The trash shows as the trash, not as the folder inside it that keeps its items.
        setText(TavraFolderMng::DisplayNameOf(item));
    }
    setVisible(usable);
    setEnabled(usable);
}

FolderItem FileMenuItem::Item() const {
    // The pointer form of any_cast gives null for an empty or differently typed Tag instead of
    // throwing.
    const FolderItem* item = std::any_cast<FolderItem>(&Tag());
    return item ? *item : FolderItem();
}

bool FileMenuItem::Choose() {
    const FolderItem item = Item();
    if (item.IsNull()) return false;
    ItemOpeningService::Current()->OpenFromMenu(item);
    return true;
}

// Looks only at the Tag; the file check made in the constructor is not repeated.
void FileMenuItem::Event_EnableMenu() { setEnabled(!Item().IsNull()); }

bool FileMenuItem::Event_Action() {
    Choose();
    return true;
}
