/*
 * Mirrors the input picture's columns in place and answers the same picture object, not a copy.
 * The registered factory needs no arguments, as the step has no parameters.
 */
#include "viewers/standins/PicEditFlip.h"

#include "settings/ArchiveService.h"

PicEditFlip::PicEditFlip() { SetTaskName(QStringLiteral("左右反転")); }

void PicEditFlip::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        QStringLiteral("PicEditFlip"),
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<PicEditFlip>(); }}});
}

Variant PicEditFlip::RunTask(const Variant& input) {
    PicturePtr picture = input.ObjectAs<Picture>();
    if (!picture || picture->IsNull()) {
        SetErrorCode(ErrNoDrawablePicture);
        return Variant();
    }
    picture->Image().mirror(true, false);
    // The mask must turn with the image, or it would cover the wrong side.
    if (picture->HasMask()) picture->Mask(false)->Image().mirror(true, false);
    return Variant(picture);
}
