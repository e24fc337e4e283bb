#include "picedit/TPicEditReflect.h"

#include "settings/ArchiveService.h"

namespace {
const QString kReflectClass = QStringLiteral("TPicEditReflect");
}  // namespace

TPicEditReflect::TPicEditReflect() { SetTaskName(QStringLiteral("反転")); }

TPicEditReflect::TPicEditReflect(bool paramH, bool paramV) : ParamH(paramH), ParamV(paramV) {
    SetTaskName(paramH && !paramV ? QStringLiteral("上下反転") : QStringLiteral("左右反転"));
}

void TPicEditReflect::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        kReflectClass,
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<TPicEditReflect>(); }}});
}

PicturePtr TPicEditReflect::RunPicEditTask(const PicturePtr& input) {
    if (!input || input->IsNull()) {
        SetErrorCode(ErrNoDrawablePicture);
        return nullptr;
    }
    // The input may be the state an undo stack holds: it is only read. QImage::mirrored(horizontal,
    // vertical): "vertical" turns the rows over.
    PicturePtr reflected = Picture::FromQImage(input->Image().mirrored(ParamV, ParamH));
    if (!reflected) {
        SetErrorCode(ErrNoDrawablePicture);
        return nullptr;
    }
    if (input->HasMask()) {
        const PicturePtr mask = Picture::FromQImage(input->Mask(false)->Image().mirrored(ParamV, ParamH));
        if (mask) reflected->ApplyMask(*mask);
    }
    SetProgress(100);
    return reflected;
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
    dict->SetValue(Variant("Name"), Variant(TaskName()));
    return dict;
}

void TPicEditReflect::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, kReflectClass)) return;
    ParamH = dict->Lookup(Variant("ParamH"), Variant(false)).BooleanValue();
    ParamV = dict->Lookup(Variant("ParamV"), Variant(false)).BooleanValue();
    SetTaskName(dict->Lookup(Variant("Name"), Variant(TaskName())).StringValue());
}
