#pragma once
// Stand-in for the picture-opening task until the picture windows exist: a task on a list of
// files that, when run, only logs each file it would open in the default picture window. A list
// without files gives a task that cancels itself when run.
//
// Every task made is noted in a journal (the files of each, in making order) so that tests can
// tell how many were posted and with what; the picture window subsystem replaces the class.
// Threads: made on the main thread, run on a worker; the journal is guarded.
#include <QString>

#include <vector>

#include "framework/FolderItem.h"
#include "model/FList.h"
#include "tasks/Task.h"

class PVT_TOpenImgOnDef : public Task {
public:
    explicit PVT_TOpenImgOnDef(const FList& files);
    QString ClassName() const override { return QStringLiteral("PVT_TOpenImgOnDef"); }

    const FList& Files() const { return m_files; }

    // ---- For tests: the files of every task made since the last clearing, oldest first.
    static std::vector<std::vector<FolderItem>> Journal();
    static void ClearJournal();

protected:
    Variant RunTask(const Variant& input) override;

private:
    FList m_files;
};
