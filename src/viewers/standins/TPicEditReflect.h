#pragma once
// Stand-in for the reflection step of the picture editing subsystem: ParamH reverses the rows
// (upside down), ParamV the columns (left to right); both do both. Archived with its two
// parameters, so copies (Task::Copy) reflect the same way once RegisterArchiveClass ran.
//
// Threads: the run on the worker that runs it; registration on any thread.
#include "viewers/standins/PicEditTask.h"

class TPicEditReflect : public PicEditTask {
public:
    TPicEditReflect();
    TPicEditReflect(bool paramH, bool paramV);

    QString ClassName() const override { return QStringLiteral("TPicEditReflect"); }
    static void RegisterArchiveClass();

    bool ParamH = false;
    bool ParamV = false;

protected:
    // The input picture (and its mask) reflected in place; ErrNoDrawablePicture without one.
    Variant RunTask(const Variant& input) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }
};
