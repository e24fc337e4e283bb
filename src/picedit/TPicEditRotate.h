#pragma once
// The rotation step: turns a picture by ParamAngle degrees (positive: counter-clockwise on the
// screen) about its centre through PicEditServices::TurnPictureWithRadian: bilinear sampling,
// edges blended into ParamBGColor, which also fills what the turned picture leaves uncovered;
// with ParamShouldResizeCanvas the canvas takes the turned picture's bounding box. It makes a new
// picture (NOTAttachParam). A non-finite angle turns by 0.
//
// Settings: SettingRequested runs the rotation settings window (WinPicEdit_Turn::AskForRotation)
// and takes its answer with TakeSettings.
//
// Archive: "Class:TPicEditRotate" = true, "ParamAngle", "ParamBGColor", "ParamShouldResizeCanvas"
// and the readable "ArchiveInfoText" ("画像を回転 角度:" and the angle); class number 2005
// (RegisterArchiveClass), so the repeat command's copy turns the same way.
//
// Threads: made and asked for settings on the main thread; run on one worker that shares the rows
// with the editing code's pool; ReqCancel from any thread stops it before the next row.
// Failure: no picture, code 4; a picture that cannot be made, code 5; a cancel, no result and
// code 2.
#include "framework/Runtime.h"
#include <functional>

#include "framework/Color.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"

class TPicEditRotate : public PicEditTask, public NOTAttachParam, public RuntimeCounted<TPicEditRotate> {
public:
    // 30 degrees, no growth, black: what the menu command and the archive start from.
    TPicEditRotate();
    TPicEditRotate(PicturePtr picture, double angle, bool resizeCanvas, Color background);

    QString ClassName() const override { return QStringLiteral("TPicEditRotate"); }
    static void RegisterArchiveClass();

    double ParamAngle = 30.0;
    bool ParamShouldResizeCanvas = false;
    Color ParamBGColor;

    // What the rotation settings window answers: its settings dictionary (the keys of the
    // editing function "TurnPictureWithRadian": "UserSelectedOK", "R" in degrees, "Resize",
    // "BackC") and the preview it showed; either may be null.
    struct SettingAnswer {
        DictionaryPtr settings;
        PicturePtr preview;
    };

    // Takes a confirmed answer ("UserSelectedOK" true): the preview becomes the step's preview
    // and icon, "R" the angle (a non-finite one counts as 0), "Resize" and "BackC" the growth and
    // the background; a key the answer lacks gives the window's first value (0, no growth,
    // black). True then; false, and the step unchanged, for any other answer.
    bool TakeSettings(const DictionaryPtr& settings, const PicturePtr& preview);

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

    // The picture to turn; empty: the one the chain hands over. Emptied when the run starts.
    PicturePtr ParamImg;
};
