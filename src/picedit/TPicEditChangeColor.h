#pragma once
// The colour change step ("色調の変更"): in HSV mode (ParamColorMode 0) the hue turned by ParamH (a
// fraction of the colour circle) and saturation and value multiplied by ParamS and ParamV; in RGB
// mode (1) ParamR, ParamG and ParamB added to red, green and blue; any other mode changes
// nothing. It changes the picture it works on in place (the one given to the constructor, else the
// run's input, which the chain's copy step made), through PicEditServices' per-pixel routines with
// its double parameters, so the colour dialog's preview (the same routines) shows what it does. Rows
// run in bands on every core (PicEditBands); progress is the share of rows done, the cancel request
// is looked at before each row (no result, the rows done stay changed, code 2).
//
// Made without arguments it is neutral (HSV, turn 0, factors 1): the commands set its parameters
// through the colour dialog (SettingRequested) or its archive before posting it.
//
// Archive: "Class:TPicEditChangeColor" = true, "ParamR", "ParamG", "ParamB", "ParamH", "ParamS",
// "ParamV" (Double), "ParamColorMode" (Int32) and "ArchiveInfoText" ("R:10 G:0 B:-5" or
// "色相:.1 彩度:1 明度:1"); class number 2000. A key missing, of a kind that is no number, or not
// finite takes its neutral value (0 for the offsets and the turn, 1 for the factors, HSV mode).
//
// The settings request fits the picture into 200 x 190 (CreateMaxPixelResizer), hands it to the
// colour dialog (WinPicEdit_HSV::AskForColour) and takes its answer (TakeSettings).
//
// Threads: made and asked for settings on the main thread; run on the worker that runs it, which
// shares the rows with the editing pool; the cancel request from any thread.
#include "framework/Runtime.h"
#include <cstdint>
#include <functional>

#include "framework/Dictionary.h"
#include "picedit/PicEditTask.h"

class TPicEditChangeColor : public PicEditTask, public RuntimeCounted<TPicEditChangeColor> {
public:
    static constexpr int32_t ModeHSV = 0;
    static constexpr int32_t ModeRGB = 1;

    // Neutral: HSV mode, turn 0, both factors 1, offsets 0, no picture of its own.
    TPicEditChangeColor();
    // The picture to change (null: the run's input) and the mode; a, b and c are the turn and the
    // two factors in HSV mode (0), the three offsets in any other mode. The parameters of the
    // other mode stay neutral.
    TPicEditChangeColor(const PicturePtr& picture, int32_t mode, double a, double b, double c);

    QString ClassName() const override { return QStringLiteral("TPicEditChangeColor"); }
    // Registers the class with the archive, by number (2000) and by name. Any thread.
    static void RegisterArchiveClass();

    // Takes the dialog's answer: false unless "UserSelectedOK" is true and "AnsExchangeType" is
    // there. "HSV" takes "H", "S", "V" ÷ 100 and mode 0; "RGB" takes "R", "G", "B" and mode 1 (a
    // missing or unreadable value is neutral); any other type keeps the parameters. The preview
    // becomes the step's preview of the result. True when taken.
    bool TakeSettings(const DictionaryPtr& answer, const PicturePtr& preview);

    // The dialog's preview size.
    static constexpr int32_t PreviewWidth = 200;
    static constexpr int32_t PreviewHeight = 190;

    // ---- Readers (tests, the fuzz target).
    int32_t ColorMode() const { return ParamColorMode; }
    double H() const { return ParamH; }
    double S() const { return ParamS; }
    double V() const { return ParamV; }
    double R() const { return ParamR; }
    double G() const { return ParamG; }
    double B() const { return ParamB; }
    const PicturePtr& TargetPicture() const { return ParamTargetImg; }
    // The archive's readable summary for the current parameters.
    QString ArchiveInfoText() const;

protected:
    // "パラメータを評価中...", "色調の調整中(HSV)..." or "(RGB)...", "完了"; cancelled:
    // "中断されました", no result. No picture: no result, the code unchanged.
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    // "中断処理中..."; the bands read the task's cancel flag (CancelFlag) before each row.
    void TaskCanceled() override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

    PicturePtr ParamTargetImg;
    double ParamH = 0.0;
    double ParamS = 1.0;
    double ParamV = 1.0;
    double ParamR = 0.0;
    double ParamG = 0.0;
    double ParamB = 0.0;
    int32_t ParamColorMode = ModeHSV;
};
