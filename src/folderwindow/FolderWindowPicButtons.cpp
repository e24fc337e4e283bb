/*
 * Generates one function per button icon, each with its own static QIcon that a shared helper
 * fills from the project picture.
 */
#include "folderwindow/FolderWindowPicButtons.h"

#include <QPixmap>

#include "model/ProjectPictures.h"

namespace {

// The kept icon of the picture, made once the picture is there.
QIcon PicButtonIcon(ProjectPicture which, QIcon& kept) {
    // A null icon marks a picture not had yet, so no separate flag is needed.
    if (kept.isNull()) {
        if (const PicturePtr picture = ProjectPictures::Get(which)) kept = QIcon(QPixmap::fromImage(picture->ToQImageWithAlpha()));
    }
    return kept;
}

}  // namespace

namespace FolderWindowPicButtons {

// The name serves as function and as ProjectPicture enumerator alike, so both must be spelled the
// same.
#define TAVRA_PIC_BUTTON(name)                                \
    QIcon name() {                                            \
        static QIcon kept;                                    \
        return PicButtonIcon(ProjectPicture::name, kept);     \
    }
TAVRA_PIC_BUTTON(PicButtonBack)
TAVRA_PIC_BUTTON(PicButtonPrev)
TAVRA_PIC_BUTTON(PicButtonMulti)
TAVRA_PIC_BUTTON(PicButtonMulti2)
TAVRA_PIC_BUTTON(PicButtonSingle)
TAVRA_PIC_BUTTON(PicButtonSingle2)
#undef TAVRA_PIC_BUTTON

}  // namespace FolderWindowPicButtons
