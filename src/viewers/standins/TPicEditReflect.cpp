/*
 * Reverses a picture's rows, columns or both in place, together with its mask. Two flags choose
 * the axes. ArchiveTask writes them with the task name and InitTaskWithArchive reads them back,
 * which matters because the registered factory makes a task with both flags false.
 */
#include "viewers/standins/TPicEditReflect.h"

#include "settings/ArchiveService.h"

TPicEditReflect::TPicEditReflect() { SetTaskName(QStringLiteral("反転")); }

TPicEditReflect::TPicEditReflect(bool paramH, bool paramV) : ParamH(paramH), ParamV(paramV) {
    SetTaskName(paramH && !paramV ? QStringLiteral("上下反転") : QStringLiteral("左右反転"));
}

void TPicEditReflect::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        QStringLiteral("TPicEditReflect"),
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<TPicEditReflect>(); }}});
}

Variant TPicEditReflect::RunTask(const Variant& input) {
    PicturePtr picture = input.ObjectAs<Picture>();
    if (!picture || picture->IsNull()) {
        SetErrorCode(ErrNoDrawablePicture);
        return Variant();
    }
    // QImage::mirror(horizontal, vertical): "vertical" turns the rows over.
    picture->Image().mirror(ParamV, ParamH);
    // The mask takes the same arguments as the image to stay aligned with it. ParamH alone gives
    // mirror(false, true) for both, turning the rows over and leaving the columns.
    if (picture->HasMask()) picture->Mask(false)->Image().mirror(ParamV, ParamH);
    return Variant(picture);
}

DictionaryPtr TPicEditReflect::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant("ParamH"), Variant(ParamH));
    dict->SetValue(Variant("ParamV"), Variant(ParamV));
    dict->SetValue(Variant("Name"), Variant(TaskName()));
    return dict;
}

void TPicEditReflect::InitTaskWithArchive(const DictionaryPtr& dict) {
    // The keys must match those ArchiveTask writes; a missing flag reads as false.
    ParamH = dict->Lookup(Variant("ParamH"), Variant(false)).BooleanValue();
    ParamV = dict->Lookup(Variant("ParamV"), Variant(false)).BooleanValue();
    // Without a stored name the task keeps the one it already has.
    SetTaskName(dict->Lookup(Variant("Name"), Variant(TaskName())).StringValue());
}
