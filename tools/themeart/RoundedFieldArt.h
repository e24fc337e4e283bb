#pragma once
// The six pieces of the search field's rounded background: the left end (with a magnifying
// glass), a middle column that the field stretches, the right end, and a grey mask for each
// (white transparent, black opaque). All are 24 pixels high. Integer arithmetic only, so every
// run on every machine gives the same pixels.
#include <QImage>
#include <QString>
#include <QStringList>

namespace ThemeArt {

// "PicLeft.png", "PicMid.png", "PicRight.png", "PicLeftMask.png", "PicMidMask.png",
// "PicRightMask.png".
QStringList RoundedFieldFileNames();
// The piece of the file name: Format_RGB32 for pieces, Format_Grayscale8 for masks; a null image
// for another name.
QImage RoundedFieldPiece(const QString& fileName);

}  // namespace ThemeArt
