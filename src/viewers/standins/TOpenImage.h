#pragma once
// Stand-in for the picture-reading step of the picture editing tasks: reads image 0 of the file,
// upright, as the task's result (a Picture). A missing file ends it with ErrFileMissing (102), a
// file that gives no picture with ErrCannotOpen (100).
//
// Given a view size, it also makes the picture's copy fitted to that view (as a picture view
// scales it when fitting, never enlarged), so the first paint of a large picture scales nothing on
// the main thread.
//
// Threads: runs on the worker that runs it; the file item and view size are fixed at
// construction; Fitted is read once the task has finished.
#include <QImage>
#include <QSize>

#include "framework/FolderItem.h"
#include "tasks/Task.h"

class TOpenImage : public Task {
public:
    explicit TOpenImage(const FolderItem& file, const QSize& fitTo = QSize());

    QString ClassName() const override { return QStringLiteral("TOpenImage"); }
    FolderItem File() const { return m_file; }
    // The fitted copy (RGB32); null without a view size, or when the picture needs no reduction.
    const QImage& Fitted() const { return m_fitted; }

protected:
    Variant RunTask(const Variant& input) override;

private:
    const FolderItem m_file;
    const QSize m_fitTo;
    QImage m_fitted;
};
