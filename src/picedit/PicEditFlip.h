#pragma once
// A parameterless edit step: mirrors the picture left to right (a second flip gives the picture
// back). It is the left-to-right reflection under a name of its own, so the run and its archive
// are the reflection's; registered for the archive (RegisterArchiveClass) so that Task::Copy
// makes a PicEditFlip again.
//
// Threads: the run on the worker that runs it; registration on any thread.
#include "picedit/TPicEditReflect.h"

class PicEditFlip : public TPicEditReflect {
public:
    PicEditFlip() : TPicEditReflect(false, true) {}

    QString ClassName() const override { return QStringLiteral("PicEditFlip"); }

    static void RegisterArchiveClass();
};
