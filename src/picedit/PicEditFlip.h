#pragma once
// The mirror image under a name of its own: a flip step (TPicEditReflect) with ParamV alone, for
// the commands and archives that name it; its task name says what it does ("左右反転"). Registered
// by its name (RegisterArchiveClass), so its copies stay PicEditFlip; its archive is the flip's.
//
// Threads and failure: as TPicEditReflect.
#include "picedit/TPicEditReflect.h"

class PicEditFlip : public TPicEditReflect {
public:
    PicEditFlip() : TPicEditReflect(false, true) { SetTaskName(QStringLiteral("左右反転")); }

    QString ClassName() const override { return QStringLiteral("PicEditFlip"); }

    static void RegisterArchiveClass();
};
