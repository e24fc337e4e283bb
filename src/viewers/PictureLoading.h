#pragma once
// The reading of one picture for a folder window's single-picture panel: a task for the viewer's
// worker that reads the file upright (the editing steps' open task, by the reading road the
// preferences chose) and also makes the picture's copy fitted to the view size, so the first
// paint scales nothing on the main thread.
//
// Threads: made on any thread; the task runs on the worker that runs it; Fitted is read once the
// task has finished.
#include <QImage>
#include <QSize>

#include "framework/FolderItem.h"
#include "tasks/Task.h"

namespace PictureLoading {
// The reading task of the file; its result is the picture (null when none came).
TaskPtr NewLoader(const FolderItem& file, const QSize& fitTo);
// The fitted copy a finished loader made; a null image when it made none.
QImage Fitted(const TaskPtr& loader);
}  // namespace PictureLoading
