#pragma once
// A parameterless edit step: mirrors the picture left to right (a second flip gives the picture
// back). Registered for the archive (RegisterArchiveClass) so that Task::Copy makes it again.
//
// Threads: the run on the worker that runs it; registration on any thread.
#include "viewers/standins/PicEditTask.h"

class PicEditFlip : public PicEditTask {
public:
    PicEditFlip();

    QString ClassName() const override { return QStringLiteral("PicEditFlip"); }

    static void RegisterArchiveClass();

protected:
    // The input picture mirrored in place; ErrNoDrawablePicture without one.
    Variant RunTask(const Variant& input) override;
};
