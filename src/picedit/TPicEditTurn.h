#pragma once
// The quarter-turn step: ParamDirection 0 turns
// clockwise, 1 counter-clockwise. It answers a new picture and leaves its input as it was
// (NOTAttachParam); asks for no settings (answers OK). Archived as "Class:TPicEditTurn" with its
// direction and name, so copies (Task::Copy) turn the same way once RegisterArchiveClass ran.
//
// Threads: the run on the worker that runs it; registration on any thread.
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"

class TPicEditTurn : public PicEditTask, public NOTAttachParam {
public:
    TPicEditTurn();
    explicit TPicEditTurn(bool clockwise);

    QString ClassName() const override { return QStringLiteral("TPicEditTurn"); }
    static void RegisterArchiveClass();

    int ParamDirection = 0;

protected:
    // A new, turned picture (with its mask); ErrNoDrawablePicture without an input picture.
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }
};
