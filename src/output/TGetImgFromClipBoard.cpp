/*
 * Hands the clipboard's picture on as a hidden task's result, or an empty Variant when no picture
 * is read.
 */
#include "output/TGetImgFromClipBoard.h"

#include "output/ClipboardAccess.h"

TGetImgFromClipBoard::TGetImgFromClipBoard() {
    SetTaskName(QStringLiteral("GetClipBoardImg"));
    SetVisible(false);
}

Variant TGetImgFromClipBoard::RunTask(const Variant& input) {
    (void)input;
    const PicturePtr picture = ClipboardAccess::ReadPicture();
    return picture ? Variant(picture) : Variant();
}
