#pragma once
// A folder viewer on a corpus folder, for the viewer benchmarks: made, opened on the folder and
// checked to list every file; null (with the reason printed) when the folder lists otherwise.
#include <QString>

#include <cstdio>

#include "framework/FolderItem.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "viewers/ViewerInterface.h"

inline ViewerInterfacePtr OpenCorpusViewer(const QString& path, int count) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(FolderItem(path));
    viewer->Open(folder);
    if (folder->Count() != count) {
        std::fprintf(stderr, "listed %d of %d in %s\n", folder->Count(), count, qPrintable(path));
        viewer->Close();
        return nullptr;
    }
    return viewer;
}
