/*
 * Turns an error type into an icon: the type picks a project picture, which becomes a pixmap with
 * its alpha channel kept. Small returns it at its stored size, while Large shrinks it when needed.
 */
#include "renamer/RenamerUI_Pictures.h"

#include "model/ProjectPictures.h"

namespace {
QPixmap pixmapOf(ProjectPicture which) {
    const PicturePtr picture = ProjectPictures::Get(which);
    return picture ? QPixmap::fromImage(picture->ToQImageWithAlpha()) : QPixmap();
}
}  // namespace

namespace RenamerUI_Pictures {
QPixmap Small(int type) {
    switch (type) {
    case 1: return pixmapOf(ProjectPicture::RenamerUI_ImgInfo16);
    case 2: return pixmapOf(ProjectPicture::RenamerUI_ImgWarn16);
    case 3: return pixmapOf(ProjectPicture::RenamerUI_ImgStop16);
    default: return pixmapOf(ProjectPicture::RenamerUI_ImgOK16);
    }
}

QPixmap Large(int type) {
    QPixmap picture;
    switch (type) {
    case 1: picture = pixmapOf(ProjectPicture::RenamerUI_ImgInfo); break;
    case 2: picture = pixmapOf(ProjectPicture::RenamerUI_ImgWarn); break;
    case 3: picture = pixmapOf(ProjectPicture::RenamerUI_ImgStop); break;
    default: picture = pixmapOf(ProjectPicture::RenamerUI_ImgOk); break;
    }
    // A null pixmap or one that already fits is returned as it is. A 64 by 48 picture becomes 32
    // by 24.
    if (picture.isNull() || (picture.width() <= 32 && picture.height() <= 32)) return picture;
    return picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace RenamerUI_Pictures
