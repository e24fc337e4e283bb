/*
 * Takes the picture out of the step's input, has PicEditServices copy it and returns the copy as
 * the step's result, or an empty value when there is no picture or no copy.
 */
#include "picedit/TCopyPicture.h"

#include "picedit/PicEditServices.h"
#include "settings/ArchiveService.h"

TCopyPicture::TCopyPicture() { SetTaskName(QStringLiteral("画像の複製")); }

void TCopyPicture::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        QStringLiteral("TCopyPicture"),
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<TCopyPicture>(); }}});
}

Variant TCopyPicture::RunTask(const Variant& input) {
    SetTaskInfo(QStringLiteral("処理中"));
    const PicturePtr source = input.ObjectAs<Picture>();
    if (!source) return Variant();
    PicturePtr copy = PicEditServices::CopyPicture(source);
    // Progress reaches 100 even when the copy failed; the state text and error code tell the
    // outcomes apart.
    SetProgress(100);
    if (!copy) {
        SetTaskInfo(QStringLiteral("エラー"));
        SetErrorCode(ErrNoDrawablePicture);
        return Variant();
    }
    SetTaskInfo(QStringLiteral("完了"));
    return Variant(std::move(copy));
}
