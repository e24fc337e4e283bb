#include "viewers/FileMenuItem.h"

#include "model/BasicFileInfo.h"
#include "model/TavraFolderMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerInterface.h"

FileMenuItem::FileMenuItem() = default;

FileMenuItem::FileMenuItem(const FolderItem& item, QObject* parent) : MenuItem(parent) {
    const bool usable = !BasicFileInfo::CheckBasicalFileErr(item);
    if (usable) {
        SetTag(item);
        setText(item.DisplayName());
    }
    setVisible(usable);
    setEnabled(usable);
}

FolderItem FileMenuItem::Item() const {
    const FolderItem* item = std::any_cast<FolderItem>(&Tag());
    return item ? *item : FolderItem();
}

bool FileMenuItem::Choose() {
    const FolderItem item = Item();
    if (item.IsNull()) return false;
    if (FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(item)) {
        if (const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::GetFrontViewer()) {
            // With Option (or the new-window setting) the viewer opens the folder in a window of
            // its own and answers false: that window is the one, no second goes after it.
            const int32_t before = FolderViewerMng::ViewerMng_CountViewer();
            if (viewer->Open(TavraFolderMng::NewTavraFolderForMainView(item))) return true;
            if (FolderViewerMng::ViewerMng_CountViewer() > before) return true;
        }
    }
    TavraViewersMng::OpenFolderItem(item);
    return true;
}

void FileMenuItem::Event_EnableMenu() { setEnabled(!Item().IsNull()); }

bool FileMenuItem::Event_Action() {
    Choose();
    return true;
}
