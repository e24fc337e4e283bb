#pragma once
// The program's project pictures (status icons, lock, tab pieces, tool-bar buttons, about
// backdrops, the file model's item pictures, the search field's pieces...): all 47 drawn by code
// and written under their exact file names into the resources folder.
//
// Pictures with a "...Mask" partner are drawn opaque on white, their masks as grey pictures
// (white transparent, black opaque); the others keep their transparency in the PNG's alpha.
// QPainter's raster engine draws them, so a run on the same Qt gives the same pixels; another
// CPU's blending may round a level differently, which the comparing test allows for.
#include <QImage>
#include <QString>
#include <QStringList>

namespace ThemeArt {

// The file names drawn here, in the program's order (" PicLock.png" keeps its leading space).
QStringList ProjectPictureFileNames();
// The picture of the file name; a null image for a name not listed.
QImage DrawProjectPicture(const QString& fileName);
// Writes every listed picture into the folder (PNG, and JPEG for "tavra4about.jpg"), each
// through a temporary file renamed over the old one; false with a message at the first failure.
bool DrawProjectPictures(const QString& folder, QString* error);

}  // namespace ThemeArt
