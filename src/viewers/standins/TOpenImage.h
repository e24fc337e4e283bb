#pragma once
// Stand-in for the picture-reading step of the picture editing tasks: reads image 0 of the file,
// upright, as the task's result (a Picture). A missing file ends it with ErrFileMissing (102), a
// file that gives no picture with ErrCannotOpen (100).
//
// Threads: runs on the worker that runs it; the file item is fixed at construction.
#include "framework/FolderItem.h"
#include "tasks/Task.h"

class TOpenImage : public Task {
public:
    explicit TOpenImage(const FolderItem& file);

    QString ClassName() const override { return QStringLiteral("TOpenImage"); }
    FolderItem File() const { return m_file; }

protected:
    Variant RunTask(const Variant& input) override;

private:
    const FolderItem m_file;
};
