/*
 * Passes the start-up call on to WinTabFolderView's static factory installer.
 */
#include "folderwindow/FolderwindowInstall.h"

#include "folderwindow/WinTabFolderView.h"

namespace folderwindow {

QString InstallServices() {
    WinTabFolderView::InstallFactory();
    return {};
}

}  // namespace folderwindow
