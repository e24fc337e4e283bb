/*
 * Passes the bar's removal question to the window's handler when one is set, otherwise to the base
 * class.
 */
#include "folderwindow/WinTabFolderTabBar.h"

WinTabFolderTabBar::WinTabFolderTabBar(QWidget* parent) : FolderViewerTabBar(parent) {}

WinTabFolderTabBar::~WinTabFolderTabBar() = default;

bool WinTabFolderTabBar::Event_TabRemoving(KiriTabItem* tab, int32_t index) {
    if (TabRemovingHandler) return TabRemovingHandler(tab, index);
    return FolderViewerTabBar::Event_TabRemoving(tab, index);
}
