#pragma once
// The reflection step: ParamH reverses the rows (upside down), ParamV the columns
// (left to right); both do both. It answers a new picture (and mask) and leaves its input as it
// was, so it is NOTAttachParam: the chain puts no copy before it. Asks for no settings (answers
// OK). Archived as "Class:TPicEditReflect" with its two parameters and name, so copies
// (Task::Copy) reflect the same way once RegisterArchiveClass ran.
//
// Threads: the run on the worker that runs it; registration on any thread.
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"

class TPicEditReflect : public PicEditTask, public NOTAttachParam {
public:
    TPicEditReflect();
    TPicEditReflect(bool paramH, bool paramV);

    QString ClassName() const override { return QStringLiteral("TPicEditReflect"); }
    static void RegisterArchiveClass();

    bool ParamH = false;
    bool ParamV = false;

protected:
    // The reflected copy of the input; ErrNoDrawablePicture without an input picture.
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }
};
