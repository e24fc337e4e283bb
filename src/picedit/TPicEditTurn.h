#pragma once
// The quarter-turn step: ParamDirection 1 turns a quarter counter-clockwise, every other value
// clockwise (the constructor writes 0). It makes a new picture (and mask) of the exchanged size
// and leaves its input as it was (NOTAttachParam). Asks for no settings (answers OK at once).
//
// Archive: "Class:TPicEditTurn" = true and "ParamDirection"; class number 2006
// (RegisterArchiveClass), so copies (Task::Copy) turn the same way.
//
// Threads: as TPicEditReflect. Failure: no picture, code 4; a picture that cannot be made,
// code 5; a cancel, no result and code 2.
#include "framework/Runtime.h"

#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"

class TPicEditTurn : public PicEditTask, public NOTAttachParam, public RuntimeCounted<TPicEditTurn> {
public:
    // Counter-clockwise until an archive says otherwise.
    TPicEditTurn();
    explicit TPicEditTurn(bool clockwise);
    // With a picture, the step turns that picture and ignores the one its chain hands it.
    TPicEditTurn(PicturePtr picture, bool clockwise);

    QString ClassName() const override { return QStringLiteral("TPicEditTurn"); }
    static void RegisterArchiveClass();

    int32_t ParamDirection = 1;

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

    // The picture to turn; empty: the one the chain hands over. Forgotten after a finished turn.
    PicturePtr ParamImg;
};
