/*
 * Passes a received picture to the clipboard, ignores input of another kind and answers an empty
 * Variant.
 */
#include "output/TSetImgToClipBoard.h"

#include "output/ClipboardAccess.h"

TSetImgToClipBoard::TSetImgToClipBoard() { SetTaskName(QStringLiteral("SetImgtoClipBoard")); }

Variant TSetImgToClipBoard::RunTask(const Variant& input) {
    if (const PicturePtr picture = input.ObjectAs<Picture>()) ClipboardAccess::WritePicture(picture);
    return Variant();
}
