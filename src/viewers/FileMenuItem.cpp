#include "viewers/FileMenuItem.h"

#include "model/BasicFileInfo.h"
#include "model/TavraFolderMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerInterface.h"

FileMenuItem::FileMenuItem(const FolderItem& item, QObject* parent) : QAction(parent) {
    if (!BasicFileInfo::CheckBasicalFileErr(item)) {
        m_item = item;
        setText(item.DisplayName());
    }
    setVisible(!m_item.IsNull());
    setEnabled(!m_item.IsNull());
    connect(this, &QAction::triggered, this, [this] { Choose(); });
}

bool FileMenuItem::Choose() {
    if (m_item.IsNull()) return false;
    if (FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(m_item)) {
        if (const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::GetFrontViewer()) {
            if (viewer->Open(TavraFolderMng::NewTavraFolderForMainView(m_item))) return true;
        }
    }
    TavraViewersMng::OpenFolderItem(m_item);
    return true;
}
