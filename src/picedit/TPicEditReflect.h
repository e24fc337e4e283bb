#pragma once
// The flip step: ParamH reverses the order of the rows (upside down, "上下反転"), ParamV the order
// of the columns (mirror image, "左右反転"); with both the picture turns over both ways (a row pass
// to progress 50, then a column pass). It makes a new picture (and mask) and leaves its input as
// it was, so it is NOTAttachParam. Asks for no settings (answers OK at once).
//
// Archive: "Class:TPicEditReflect" = true, "ParamH", "ParamV" and the readable "ArchiveInfoText";
// class number 2003 (RegisterArchiveClass), so copies (Task::Copy) flip the same way.
//
// Threads: made on the main thread, run on one worker that shares the rows with the editing
// code's pool (PicEditBands); ReqCancel from any thread stops it before the next row.
// Failure: no picture gives no result and no code; a picture that cannot be made, code 5; a
// cancel, no result and code 2.
#include "framework/Runtime.h"

#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"

class TPicEditReflect : public PicEditTask, public NOTAttachParam, public RuntimeCounted<TPicEditReflect> {
public:
    TPicEditReflect();
    TPicEditReflect(bool paramH, bool paramV);
    // With a picture, the step flips that picture and ignores the one its chain hands it.
    TPicEditReflect(PicturePtr picture, bool paramH, bool paramV);

    QString ClassName() const override { return QStringLiteral("TPicEditReflect"); }
    static void RegisterArchiveClass();

    bool ParamH = false;
    bool ParamV = false;

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

    // The picture to flip; empty: the one the chain hands over. Forgotten after a finished flip.
    PicturePtr ParamImg;
};
