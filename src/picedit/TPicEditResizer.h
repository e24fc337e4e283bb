#pragma once
// The resize step ("リサイズ"): the size rule it carries (ParamResizer) applied to its picture, the
// one given to the constructor (ParamImg) or else the input of its run. It makes a new picture
// and never changes the one it receives, so it is NOTAttachParam. Its settings come from the
// resize window (WinPicEdit_Resizer), which answers the rule's archive text under "Resizer".
//
// Archive: a dictionary signed "class:TPicEditResizer" with "Resizer" (the rule's archive text)
// and "ArchiveInfoText" ("サイズを調整 "); class number 2008. A copy (Task::Copy) carries the rule
// alone. A cancel request is recorded; a resize that has begun is finished.
//
// The settings request runs the resize window (WinPicEdit_Resizer::AskForResize) and takes its
// answer.
//
// Failure: no picture to work on gives ErrorCode 4 and no result; a size the rule refuses gives
// no result (the rule logs why). A damaged archive is logged ("Invalid SignedDict", "fail to
// Resizer.InitWithArchive", sender "TPicEditResizer") and leaves the rule as it was.
// Threads: made and asked for settings on the main thread; run on the worker that runs it.
#include "framework/Runtime.h"
#include <functional>

#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"
#include "picedit/PictureResizer.h"

class TPicEditResizer : public PicEditTask, public NOTAttachParam, public RuntimeCounted<TPicEditResizer> {
public:
    // The unchanged size: 100 x 100 percent, stretched.
    TPicEditResizer();
    // The picture to resize (null: the run's input) and the rule (null: the unchanged size).
    TPicEditResizer(const PicturePtr& picture, const PictureResizerPtr& resizer);

    QString ClassName() const override { return QStringLiteral("TPicEditResizer"); }
    // Registers the class with the archive, by number (2008) and by name. Any thread.
    static void RegisterArchiveClass();

    // Takes a confirmed answer: the rule from its "Resizer" text (a text that is no rule's archive
    // is logged and changes nothing). True for any answer, false for none.
    bool TakeSettings(const DictionaryPtr& answer);

    const PictureResizerPtr& Resizer() const { return ParamResizer; }
    const PicturePtr& Picture() const { return ParamImg; }
    // Whether a cancel was asked for.
    bool CancelRequested() const { return IsCanceled(); }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    // Shows the resize window on the picture; true after OK (the rule is the window's).
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

private:
    PicturePtr ParamImg;
    PictureResizerPtr ParamResizer;
};
