#pragma once
// A menu entry for one file or folder: captioned with the item's display name, carrying the
// item, visible and enabled only while it holds an existing item. Choosing it opens a folder or
// pickup in the frontmost folder viewer when that viewer takes it, and anything else (or a
// folder no viewer in front takes) through TavraViewersMng::OpenFolderItem.
//
// Ownership: a QAction owned by its parent (the menu it is put in). Threads: main thread only.
#include <QAction>

#include "framework/FolderItem.h"

class FileMenuItem : public QAction {
    Q_OBJECT
public:
    // A null or missing item gives an invisible, disabled entry holding no item.
    explicit FileMenuItem(const FolderItem& item, QObject* parent = nullptr);

    // The item carried; null when none.
    const FolderItem& Item() const { return m_item; }
    // Opens the item as said above; false when the entry holds no item.
    bool Choose();

private:
    FolderItem m_item;
};
