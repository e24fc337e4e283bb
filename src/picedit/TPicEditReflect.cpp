/*
 * Runs the flip as one step of an editing chain. The two flags arrive through a constructor or an
 * archived dictionary; RunPicEditTask hands them to PicEditGeometry::Reflect inside RunBandEdit,
 * which supplies the control that carries a cancel. ArchiveTask and InitTaskWithArchive are a pair
 * and must agree on marker and keys, or a copied step loses its flags.
 */
#include "picedit/TPicEditReflect.h"

#include "picedit/PicEditGeometry.h"
#include "picedit/PicEditGeometrySteps.h"

namespace {
const QString kReflectClass = QStringLiteral("TPicEditReflect");
}  // namespace

TPicEditReflect::TPicEditReflect() : TPicEditReflect(nullptr, false, false) {}

TPicEditReflect::TPicEditReflect(bool paramH, bool paramV) : TPicEditReflect(nullptr, paramH, paramV) {}

TPicEditReflect::TPicEditReflect(PicturePtr picture, bool paramH, bool paramV)
    : ParamH(paramH), ParamV(paramV), ParamImg(std::move(picture)) {
    SetTaskName(QStringLiteral("画像の反転"));
}

void TPicEditReflect::RegisterArchiveClass() { PicEditGeometrySteps::RegisterStep<TPicEditReflect>(2003); }

PicturePtr TPicEditReflect::RunPicEditTask(const PicturePtr& input) {
    const PicturePtr source = ParamImg ? ParamImg : input;
    // No picture: nothing to hand on; the chain's next step reports it.
    if (!source || source->IsNull()) return nullptr;
    // With neither flag set the result is still a separate picture, so a later step that edits in
    // place cannot reach the source.
    if (!ParamH && !ParamV) return PicEditServices::CopyPicture(source);
    SetTaskInfo(QStringLiteral("準備中..."));
    SetTaskInfo(QStringLiteral("処理中..."));
    PicturePtr result = RunBandEdit(CancelFlag(), [&](const PicEditServices::Control& control) {
        return PicEditGeometry::Reflect(*source, ParamH, ParamV, control);
    });
    if (!result) return nullptr;
    // Released only after success; a cancelled or failed run keeps the picture for another
    // attempt.
    ParamImg.reset();
    return result;
}

bool TPicEditReflect::SettingRequested(const PicturePtr& picture) {
    (void)picture;
    return true;
}

DictionaryPtr TPicEditReflect::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(kReflectClass)), Variant(true));
    dict->SetValue(Variant("ParamH"), Variant(ParamH));
    dict->SetValue(Variant("ParamV"), Variant(ParamV));
    dict->SetValue(Variant("ArchiveInfoText"),
                   Variant(ParamH ? QStringLiteral("画像を上下反転") : QStringLiteral("画像を左右反転")));
    return dict;
}

void TPicEditReflect::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, kReflectClass)) return;
    // The present value is the fallback, so an archive without this key leaves the flag alone.
    ParamH = dict->Lookup(Variant("ParamH"), Variant(ParamH)).BooleanValue();
    ParamV = dict->Lookup(Variant("ParamV"), Variant(ParamV)).BooleanValue();
}
