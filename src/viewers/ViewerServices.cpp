#include "viewers/ViewerServices.h"

#include "model/TavraFolderMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerInterface.h"

void ViewerItemOpening::OpenFromMenu(const FolderItem& item) {
    if (item.IsNull()) return;
    if (FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(item)) {
        if (const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::GetFrontViewer()) {
            // With Option (or the new-window setting) the viewer opens the folder in a window of
            // its own and answers false: that window is the one, no second goes after it.
            const int32_t before = FolderViewerMng::ViewerMng_CountViewer();
            if (viewer->Open(TavraFolderMng::NewTavraFolderForMainView(item))) return;
            if (FolderViewerMng::ViewerMng_CountViewer() > before) return;
        }
    }
    TavraViewersMng::OpenFolderItem(item);
}
