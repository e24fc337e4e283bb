#pragma once
// Stand-in for the web gallery export until the output subsystem is built: a task that only logs
// the folder and the place it would export to.
//
// Threads: made on the main thread, run on the manager's worker.
#include "framework/FolderItem.h"
#include "model/TavraFolder.h"
#include "tasks/Task.h"

class TTavraFolderHTMLPage : public Task {
public:
    TTavraFolderHTMLPage(const FolderItem& destination, const TavraFolderPtr& folder);

    QString ClassName() const override { return QStringLiteral("TTavraFolderHTMLPage"); }
    FolderItem Destination() const { return m_destination; }
    TavraFolderPtr Folder() const { return m_folder; }

protected:
    Variant RunTask(const Variant& input) override;

private:
    const FolderItem m_destination;
    const TavraFolderPtr m_folder;
};
