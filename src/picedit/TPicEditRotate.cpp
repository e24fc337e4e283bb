/*
 * Turns a picture by a free angle as one step of an editing chain. Angle, canvas growth and
 * background come from the constructor, from the settings window through TakeSettings, or from an
 * archive. RunPicEditTask converts the angle to radians and passes all three to the editing
 * service within RunBandEdit. The window's dictionary and the archive use different keys for the
 * same values ("R" and "ParamAngle", for instance), so neither can be read by the other's reader.
 */
#include "picedit/TPicEditRotate.h"

#include <cmath>
#include <utility>

#include "picedit/PicEditGeometrySteps.h"
#include "picedit/PicEditServices.h"
#include "picedit/WinPicEdit_Turn.h"

namespace {

const QString kRotateClass = QStringLiteral("TPicEditRotate");

}  // namespace

TPicEditRotate::TPicEditRotate() : TPicEditRotate(nullptr, 30.0, false, Color(0, 0, 0)) {}

TPicEditRotate::TPicEditRotate(PicturePtr picture, double angle, bool resizeCanvas, Color background)
    : ParamAngle(angle), ParamShouldResizeCanvas(resizeCanvas), ParamBGColor(background), ParamImg(std::move(picture)) {
    SetTaskName(QStringLiteral("画像の回転"));
}

void TPicEditRotate::RegisterArchiveClass() { PicEditGeometrySteps::RegisterStep<TPicEditRotate>(2005); }

bool TPicEditRotate::SettingRequested(const PicturePtr& picture) {
    const SettingAnswer answer = WinPicEdit_Turn::AskForRotation(picture);
    return TakeSettings(answer.settings, answer.preview);
}

bool TPicEditRotate::TakeSettings(const DictionaryPtr& settings, const PicturePtr& preview) {
    // A missing key counts as not confirmed. The test stands before every assignment, so a refused
    // answer leaves the step untouched.
    if (!settings || !settings->Lookup(Variant("UserSelectedOK"), Variant(false)).BooleanValue()) return false;
    SetPreviewOfResult(preview);
    const double angle = settings->Lookup(Variant("R"), Variant(0.0)).DoubleValue();
    ParamAngle = std::isfinite(angle) ? angle : 0.0;
    ParamShouldResizeCanvas = settings->Lookup(Variant("Resize"), Variant(false)).BooleanValue();
    ParamBGColor = settings->Lookup(Variant("BackC"), Variant(Color(0, 0, 0))).ColorValue();
    return true;
}

PicturePtr TPicEditRotate::RunPicEditTask(const PicturePtr& input) {
    // Empties the member while the local pointer keeps the picture alive for the run; a later run
    // of the same step works on its input.
    const PicturePtr source = ParamImg ? std::exchange(ParamImg, nullptr) : input;
    if (!source || source->IsNull()) {
        SetErrorCode(ErrNothingToWork);
        return nullptr;
    }
    SetTaskInfo(QStringLiteral("準備中..."));
    double radian = PicEditServices::ChangeAngleToRadian(ParamAngle);
    // Tested again here because an archive or a direct write to ParamAngle does not pass through
    // the check in TakeSettings.
    if (!std::isfinite(radian)) radian = 0.0;
    SetTaskInfo(QStringLiteral("回転中..."));
    return RunBandEdit(CancelFlag(), [&](const PicEditServices::Control& control) {
        return PicEditServices::TurnPictureWithRadian(source, radian, ParamShouldResizeCanvas, ParamBGColor, control);
    });
}

DictionaryPtr TPicEditRotate::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(kRotateClass)), Variant(true));
    dict->SetValue(Variant("ParamAngle"), Variant(ParamAngle));
    dict->SetValue(Variant("ParamBGColor"), Variant(ParamBGColor));
    dict->SetValue(Variant("ParamShouldResizeCanvas"), Variant(ParamShouldResizeCanvas));
    dict->SetValue(Variant("ArchiveInfoText"), Variant(QStringLiteral("画像を回転 角度:") + QString::number(ParamAngle)));
    return dict;
}

void TPicEditRotate::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, kRotateClass)) return;
    // Each value falls back to the present one, so a partial archive changes only the keys it
    // holds.
    ParamAngle = dict->Lookup(Variant("ParamAngle"), Variant(ParamAngle)).DoubleValue();
    ParamBGColor = dict->Lookup(Variant("ParamBGColor"), Variant(ParamBGColor)).ColorValue();
    ParamShouldResizeCanvas = dict->Lookup(Variant("ParamShouldResizeCanvas"), Variant(ParamShouldResizeCanvas)).BooleanValue();
}
