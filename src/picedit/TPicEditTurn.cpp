/*
 * Turns a picture by a quarter as one step of an editing chain. The direction is a number that the
 * constructor sets and the archive carries; RunPicEditTask reduces it to a yes or no for
 * PicEditGeometry::QuarterTurn, run inside RunBandEdit.
 */
#include "picedit/TPicEditTurn.h"

#include "picedit/PicEditGeometry.h"
#include "picedit/PicEditGeometrySteps.h"

namespace {
const QString kTurnClass = QStringLiteral("TPicEditTurn");
}  // namespace

TPicEditTurn::TPicEditTurn() : TPicEditTurn(nullptr, false) {}

TPicEditTurn::TPicEditTurn(bool clockwise) : TPicEditTurn(nullptr, clockwise) {}

// The flag and the stored number run opposite ways: clockwise true gives 0, false gives 1.
TPicEditTurn::TPicEditTurn(PicturePtr picture, bool clockwise) : ParamDirection(clockwise ? 0 : 1), ParamImg(std::move(picture)) {
    SetTaskName(QStringLiteral("画像の回転"));
}

void TPicEditTurn::RegisterArchiveClass() { PicEditGeometrySteps::RegisterStep<TPicEditTurn>(2006); }

PicturePtr TPicEditTurn::RunPicEditTask(const PicturePtr& input) {
    // Stored in the member because the lambda below reads ParamImg; it must stay set until
    // RunBandEdit returns.
    if (!ParamImg) ParamImg = input;
    if (!ParamImg || ParamImg->IsNull()) {
        SetErrorCode(ErrNothingToWork);
        return nullptr;
    }
    SetTaskInfo(QStringLiteral("準備中..."));
    SetTaskInfo(QStringLiteral("回転中..."));
    PicturePtr result = RunBandEdit(CancelFlag(), [&](const PicEditServices::Control& control) {
        // Compared with 1 alone, so a restored value such as 0 or 7 turns clockwise and none is
        // refused.
        return PicEditGeometry::QuarterTurn(*ParamImg, ParamDirection != 1, control);
    });
    if (!result) return nullptr;
    ParamImg.reset();
    return result;
}

bool TPicEditTurn::SettingRequested(const PicturePtr& picture) {
    (void)picture;
    return true;
}

DictionaryPtr TPicEditTurn::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(kTurnClass)), Variant(true));
    dict->SetValue(Variant("ParamDirection"), Variant(ParamDirection));
    return dict;
}

void TPicEditTurn::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, kTurnClass)) return;
    ParamDirection = dict->Lookup(Variant("ParamDirection"), Variant(ParamDirection)).Int32Value();
}
