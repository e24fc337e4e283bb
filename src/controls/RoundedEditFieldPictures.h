#pragma once
// The six pieces of the search field's rounded background: the left end (with a magnifying
// glass), a middle column that is stretched, the right end, and a grey mask for each (white
// transparent, black opaque). All are 24 pixels high.
//
// Each accessor answers the one kept picture of its name: read on first use from its file
// ("PicLeft.png" ... "PicRightMask.png") in the program's resources folder (share/tavra beside the
// installation prefix, or resources/ in the source tree), or, when that file is missing or
// unreadable, drawn in code. The committed files are exactly what the code draws, so both give
// the same field. Never nullptr except when memory runs out (the next call then tries again).
// Threads: any thread; the first call makes the picture under a lock. The kept pictures are
// shared: callers draw them into their own pictures and never draw into them.
#include <QImage>
#include <QString>
#include <QStringList>

#include "framework/Picture.h"

PicturePtr RoundedEditField_PicLeft();
PicturePtr RoundedEditField_PicMid();
PicturePtr RoundedEditField_PicRight();
PicturePtr RoundedEditField_PicLeftMask();
PicturePtr RoundedEditField_PicMidMask();
PicturePtr RoundedEditField_PicRightMask();

namespace RoundedEditFieldPictures {
// The file names of the six pieces, in the order of the accessors above.
QStringList FileNames();
// The piece as the code draws it, by file name: Format_RGB32 for pieces, Format_Grayscale8 for
// masks; a null image for another name. Integer arithmetic only, so every run gives the same
// pixels (this is what the committed files hold).
QImage DrawnPiece(const QString& fileName);
// Writes the six drawn pieces into the folder as PNG, each through a temporary file renamed over
// the old one; false with a message in *error at the first one that cannot be written.
bool WriteDrawnPieces(const QString& folder, QString* error);
}  // namespace RoundedEditFieldPictures
